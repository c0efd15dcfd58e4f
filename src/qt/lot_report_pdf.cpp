// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/lot_report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "common/text_file.h"

namespace kelvaro::qt {
namespace {

// Lays out a lot report as landscape A4 pages in memory and then writes the finished bytes to a
// path. LotPdf opens a PDF writer on a byte buffer and hands one Pages cursor to the text lines,
// the table and the stickers in turn. Text lines and table rows check the room left, open a page
// when it is short and move the cursor on. The stickers start a page of their own and keep their
// own row position there.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Points throughout: the writer's resolution is 72 dpi.
constexpr int kDpi = 72;
// Half an inch. The page layout is given zero margins in LotPdf, so this is the only border.
constexpr double kMargin = 36;

QFont Font(double points, bool bold = false) {
  QFont f("DejaVu Sans");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

class Pages {
 public:
  Pages(QPdfWriter& pdf, QPainter& p) : pdf_(pdf), p_(p) {}
  double width() const { return p_.viewport().width(); }
  double height() const { return p_.viewport().height(); }
  // A painter on a PDF writer starts with a page already there, so the first call only sets the
  // cursor; asking the writer for a page then would leave a blank sheet in front.
  void newPage() {
    if (any_) pdf_.newPage();
    any_ = true;
    y_ = kMargin;
  }
  // One line of text; a new page when it does not fit.
  void line(const QString& text, const QFont& f, double x = kMargin) {
    p_.setFont(f);
    const double h = QFontMetricsF(f).height();
    if (y_ + h > height() - kMargin) newPage();
    p_.drawText(QRectF(x, y_, width() - x - kMargin, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    y_ += h * 1.25;
  }
  // Makes no page check: a gap that runs past the bottom margin is caught by the next line or row.
  void gap(double h) { y_ += h; }
  // A reference, because Table draws its rows itself and moves the cursor through it.
  double& y() { return y_; }
  QPainter& painter() { return p_; }

 private:
  QPdfWriter& pdf_;
  QPainter& p_;
  bool any_ = false;
  double y_ = kMargin;
};

// Each entry of r.rows needs a cell for every column, as measuring and drawing index both side by
// side.
void Table(Pages& pg, const LotReport& r) {
  QPainter& p = pg.painter();
  const QFont body = Font(8), head = Font(8, true);
  const QFontMetricsF fm(body), hm(head);
  // Column widths from their widest cell, the last one (reasons) taking the rest.
  std::vector<double> w(r.columns.size(), 0);
  for (std::size_t c = 0; c < r.columns.size(); ++c) {
    w[c] = hm.horizontalAdvance(Q(r.columns[c])) + 10;
    for (const auto& row : r.rows) w[c] = std::max(w[c], fm.horizontalAdvance(Q(row[c])) + 10);
  }
  double used = 0;
  for (std::size_t c = 0; c + 1 < w.size(); ++c) used += w[c];
  // On landscape A4 this is 842 - 72 = 770 points, of which the other columns may take 616. If
  // they ask for 800, each shrinks by 616 / 800 = 0.77 and the last gets 154; if they ask for 500,
  // nothing shrinks and the last gets 270.
  const double room = pg.width() - 2 * kMargin;
  // The reasons get what is left, at least a fifth of the line; the other
  // columns give way in proportion when they would not leave it.
  if (used > room * 0.8)
    for (std::size_t c = 0; c + 1 < w.size(); ++c) w[c] *= room * 0.8 / used;
  used = std::min(used, room * 0.8);
  w.back() = room - used;
  const double rowH = fm.height() * 1.5;
  auto row = [&](const std::vector<std::string>& cells, bool header) {
    if (pg.y() + rowH > pg.height() - kMargin) {
      pg.newPage();
      // A header row that opens a page is drawn just below anyway; repeating it here would show it
      // twice.
      if (!header) {
        // The column heads again on every page.
        p.setFont(head);
        double x = kMargin;
        for (std::size_t c = 0; c < cells.size(); ++c) {
          p.drawText(QRectF(x + 3, pg.y(), w[c] - 6, rowH), Qt::AlignLeft | Qt::AlignVCenter, Q(r.columns[c]));
          x += w[c];
        }
        pg.y() += rowH;
      }
    }
    p.setFont(header ? head : body);
    double x = kMargin;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      QString text = Q(cells[c]);
      // A column that was narrowed may not hold its text; the ellipsis keeps it out of the next
      // column.
      text = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, w[c] - 6);
      p.drawText(QRectF(x + 3, pg.y(), w[c] - 6, rowH), Qt::AlignLeft | Qt::AlignVCenter, text);
      x += w[c];
    }
    pg.y() += rowH;
    p.drawLine(QPointF(kMargin, pg.y()), QPointF(x, pg.y()));
  };
  row(r.columns, true);
  for (const auto& cells : r.rows) row(cells, false);
}

// Small labels, 4 across and as many down as fit: label, type, Ia, gm and
// the verdict, each in a box to cut out.
void Stickers(Pages& pg, const LotReport& r) {
  pg.newPage();
  QPainter& p = pg.painter();
  pg.line("Labels: " + Q(r.title) + ", " + Q(r.date), Font(10, true));
  const double cols = 4, w = (pg.width() - 2 * kMargin) / cols, h = 72;
  double top = pg.y() + 6;
  int i = 0;
  for (const auto& s : r.stickers) {
    int col = i % static_cast<int>(cols);
    if (col == 0 && i > 0) top += h;
    // Can only turn true at the start of a row, since top changes only there. A page after the
    // first holds 7 rows, or 28 labels: 36 + 7 * 72 = 540 fits above 595 - 36 = 559.
    if (top + h > pg.height() - kMargin) {
      pg.newPage();
      top = kMargin;
    }
    QRectF box(kMargin + col * w + 4, top + 4, w - 8, h - 8);
    p.setPen(QPen(Qt::black, 0.5));
    p.drawRect(box);
    p.setFont(Font(11, true));
    p.drawText(box.adjusted(6, 4, -6, 0), Qt::AlignLeft | Qt::AlignTop, Q(s.label));
    p.drawText(box.adjusted(6, 4, -6, 0), Qt::AlignRight | Qt::AlignTop, Q(s.verdict));
    p.setFont(Font(8));
    p.drawText(box.adjusted(6, 24, -6, 0), Qt::AlignLeft | Qt::AlignTop,
               Q(s.type) + "\nIa " + Q(s.ia) + "   gm " + Q(s.gm));
    ++i;
  }
}

}  // namespace

QByteArray LotPdf(const LotReport& r, bool table) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // Writer and painter live in an inner scope, so the document is complete before the buffer is
    // closed and its bytes are returned.
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kDpi);
    pdf.setCreator("Kelvaro V6.1");
    pdf.setTitle(Q(r.title));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    Pages pg(pdf, p);
    if (table) {
      pg.newPage();
      pg.line(Q(r.title), Font(14, true));
      pg.line("Date: " + Q(r.date), Font(9));
      for (const auto& c : r.conditions) pg.line(Q(c), Font(9));
      pg.gap(8);
      Table(pg, r);
      pg.gap(12);
      pg.line(r.sets.empty() ? QString("No matching asked for.") : QString("Matched sets"), Font(10, true));
      for (const auto& l : r.sets) pg.line(Q(l), Font(9));
    }
    // Without the table this makes the first newPage call, so the labels land on the page that is
    // already there.
    Stickers(pg, r);
    p.end();
  }
  buffer.close();
  return bytes;
}

bool WriteLotPdf(const LotReport& r, const std::string& path, bool table, std::string& error) {
  QByteArray bytes = LotPdf(r, table);
  // Checked before the path is touched, so a failed document leaves an existing file as it was.
  if (bytes.isEmpty()) {
    error = "the PDF document could not be made";
    return false;
  }
  return WriteFileAtomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace kelvaro::qt
