#pragma once
// The framework tests' environment: one Qt application object (offscreen unless the test run
// names another platform) and the program's compiled resources as the resource module.
#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"

namespace frameworktest {

class FrameworkTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "framework_tests";
    static char* argv[] = {name, nullptr};
    m_application = new QApplication(argc, argv);
    m_resources.emplace(testsupport::CompiledModule(resources::TavoroPlayer()));
  }
  void TearDown() override {
    m_resources.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_application;
    m_application = nullptr;
  }

 private:
  QApplication* m_application = nullptr;
  std::optional<testsupport::AppResourceModuleScope> m_resources;
};

}  // namespace frameworktest
