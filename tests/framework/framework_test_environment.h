#pragma once
// The framework tests' environment: one Qt application object (offscreen unless the test run
// names another platform) and the program's compiled resources as the resource module.
#include <QApplication>
#include <gtest/gtest.h>

#include "framework/resource/resource_module.h"
#include "resources/player_resources.h"

namespace frameworktest {

class FrameworkTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "framework_tests";
    static char* argv[] = {name, nullptr};
    m_application = new QApplication(argc, argv);
    std::string error;
    framework::SetAppResourceModule(framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error));
  }
  void TearDown() override {
    framework::SetAppResourceModule(nullptr);
    delete m_application;
    m_application = nullptr;
  }

 private:
  QApplication* m_application = nullptr;
};

}  // namespace frameworktest
