#pragma once
// A headless application per test, and stored layouts installed as resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Resources.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UI.h"

namespace uitest {

inline void InstallLayout(const std::string& resourceName, std::string_view json) {
    rtl::Resources::Install(resourceName, std::vector<unsigned char>(json.begin(), json.end()));
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<ui::TfgApplication>();
        app->Initialize();
    }
    void TearDown() override { app.reset(); }

    ui::THeadlessBackend& Backend() { return *app->Headless(); }

    std::unique_ptr<ui::TfgApplication> app;
};

}  // namespace uitest
