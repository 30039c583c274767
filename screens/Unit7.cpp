#include "screens/Unit7.h"

#include <mutex>

#include "data/SharedQuery.h"
#include "data/Unit2_DT.h"

TForm7* Form7 = nullptr;

TForm7::TForm7(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
    Publish("fgFormShow", &TForm7::fgFormShow);
    Publish("fgNavigationBar1NavigationIconTap", &TForm7::fgNavigationBar1NavigationIconTap);
}

void TForm7::Loaded() {
    fgNavigationBar1 = &rtl::Field<ui::TfgNavigationBar>(*this, "fgNavigationBar1");
    fgWebBrowser1 = &rtl::Field<ui::TfgWebBrowser>(*this, "fgWebBrowser1");
}

void TForm7::fgFormShow(rtl::TComponent*) {
    if (DataModule2->creat7 != 0) return;
    fgMemo1 = "";
    {
        std::lock_guard lock(DataModule2->DatabaseLock());
        dac::TLiteQuery& q = *DataModule2->LQfree2;
        shared::OpenStatement(q, "SELECT * FROM info where id = '4'  ");
        fgMemo1 += q.Fields(1).AsString();
    }
    fgWebBrowser1->LoadHTML(fgMemo1, "");
    DataModule2->creat7 = 1;
}

void TForm7::fgNavigationBar1NavigationIconTap(rtl::TComponent*) { Form7->Hide(); }
