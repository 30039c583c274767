#include "platform/ui/Registration.h"

#include "platform/ui/UI.h"

namespace ui {

void RegisterClasses() {
    rtl::RegisterClass<TfgLayout>("TfgLayout");
    rtl::RegisterClass<TfgCardPanel>("TfgCardPanel");
    rtl::RegisterClass<TfgRectangle>("TfgRectangle");
    rtl::RegisterClass<TfgLine>("TfgLine");
    rtl::RegisterClass<TfgLabel>("TfgLabel");
    rtl::RegisterClass<TfgButton>("TfgButton");
    rtl::RegisterClass<TfgImage>("TfgImage");
    rtl::RegisterClass<TfgEdit>("TfgEdit");
    rtl::RegisterClass<TfgCheckBox>("TfgCheckBox");
    rtl::RegisterClass<TfgWebBrowser>("TfgWebBrowser");
    rtl::RegisterClass<TfgProgressBar>("TfgProgressBar");
    rtl::RegisterClass<TfgActivityIndicator>("TfgActivityIndicator");
    rtl::RegisterClass<TfgNavigationBar>("TfgNavigationBar");
    rtl::RegisterClass<TfgDrawerLayout>("TfgDrawerLayout");
    rtl::RegisterClass<TfgDrawer>("TfgDrawer");
    rtl::RegisterClass<TfgPageControl>("TfgPageControl");
    rtl::RegisterClass<TfgPage>("TfgPage");
    rtl::RegisterClass<TfgCollectionView>("TfgCollectionView");
    rtl::RegisterClass<TfgListMenu>("TfgListMenu");
}

}  // namespace ui
