// SPDX-License-Identifier: GPL-3.0-or-later
// The library tests that hold for every back end run on each: an SQLite file
// in a temporary folder, and a fresh database on the PostgreSQL server that
// KELVARO_TEST_PG_URI names (scripts/test starts one and sets it; without it
// the server's cases are skipped).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <pqxx/pqxx>
#include <random>
#include <string>

#include "library/library.h"
#include "support/fakes.h"

namespace kelvaro::library::backends {

inline const char* ServerUri() {
  const char* uri = std::getenv("KELVARO_TEST_PG_URI");
  return uri && *uri ? uri : nullptr;
}

// The address with another database name.
inline std::string WithDatabase(const std::string& uri, const std::string& db) {
  auto authority = uri.find("://") + 3;
  auto slash = uri.find('/', authority);
  auto query = uri.find('?', authority);
  std::string base = uri.substr(0, std::min(slash, query));
  return base + "/" + db + (query == std::string::npos ? "" : uri.substr(query));
}

// A database of its own on the test server, dropped at the end.
class ServerDatabase {
 public:
  explicit ServerDatabase(const std::string& admin) : admin_(admin) {
    static std::atomic<int> counter{0};
    // Digits and letters only, so the name needs no quoting.
    name_ = "kt" + std::to_string(::getpid()) + "x" + std::to_string(counter++) + "x" +
            std::to_string(std::random_device{}() % 100000);
    pqxx::connection c(admin_);
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + name_);
    uri_ = WithDatabase(admin_, name_);
  }
  ~ServerDatabase() {
    try {
      pqxx::connection c(admin_);
      pqxx::nontransaction w(c);
      w.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;
  const std::string& uri() const { return uri_; }

 private:
  std::string admin_, name_, uri_;
};

// Parameter: "sqlite" or "postgres".
class OnEachBackEnd : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !ServerUri())
      GTEST_SKIP() << "KELVARO_TEST_PG_URI is not set: no test server (scripts/test starts one)";
  }
  // A new, empty library of the back end under test; `n` tells several apart.
  std::string fresh(int n = 0) {
    if (GetParam() == "sqlite") return (dir_.path() / ("lib" + std::to_string(n) + ".sqlite")).string();
    dbs_.push_back(std::make_unique<ServerDatabase>(ServerUri()));
    return dbs_.back()->uri();
  }
  // The library of this test (made at the first call).
  const std::string& where() {
    if (where_.empty()) where_ = fresh();
    return where_;
  }
  bool onServer() const { return GetParam() == "postgres"; }

 private:
  kelvaro::test::TempDir dir_;
  std::vector<std::unique_ptr<ServerDatabase>> dbs_;
  std::string where_;
};

inline std::string BackEndName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

#define KELVARO_ON_EACH_BACK_END(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(BackEnd, Suite, ::testing::Values(std::string("sqlite"), std::string("postgres")), \
                           ::kelvaro::library::backends::BackEndName)

}  // namespace kelvaro::library::backends
