#include "screens/Unit8.h"

#include <mutex>

#include "data/SharedQuery.h"
#include "data/Unit2_DT.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "screens/Unit7.h"

TForm8* Form8 = nullptr;

TForm8::TForm8(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
    Publish("fgFormShow", &TForm8::fgFormShow);
    Publish("fgButton1Tap", &TForm8::fgButton1Tap);
    Publish("fgButton2Tap", &TForm8::fgButton2Tap);
}

void TForm8::Loaded() {
    fgNavigationBar1 = &rtl::Field<ui::TfgNavigationBar>(*this, "fgNavigationBar1");
    fgWebBrowser1 = &rtl::Field<ui::TfgWebBrowser>(*this, "fgWebBrowser1");
    fgLine1 = &rtl::Field<ui::TfgLine>(*this, "fgLine1");
    fgLayout1 = &rtl::Field<ui::TfgLayout>(*this, "fgLayout1");
    fgButton1 = &rtl::Field<ui::TfgButton>(*this, "fgButton1");
    fgButton2 = &rtl::Field<ui::TfgButton>(*this, "fgButton2");
}

void TForm8::fgFormShow(rtl::TComponent*) {
    if (DataModule2->creat8 != 0) return;
    fgMemo1 = "";
    {
        std::lock_guard lock(DataModule2->DatabaseLock());
        dac::TLiteQuery& q = *DataModule2->LQfree2;
        shared::OpenStatement(q, "SELECT * FROM info where id = '3'  ");
        fgMemo1 += q.Fields(1).AsString();
    }
    fgWebBrowser1->LoadHTML(fgMemo1, "");
    DataModule2->creat8 = 1;
}

void TForm8::Leave() {
    rtl::TStringList marker;
    marker.Add("key");
    rtl::TFile::WriteAllText(rtl::TPath::Combine(rtl::TPath::GetDocumentsPath(), "key.txt"), marker.Text());
    ui::TfgAnimationHelper::HideModalForm(this, {ui::TfgAnimationOption::ReleaseOnFinish}, 0);
    Form8 = nullptr;
}

void TForm8::fgButton1Tap(rtl::TComponent*) {
    Leave();
    if (Form7) Form7->Show();
}

void TForm8::fgButton2Tap(rtl::TComponent*) { Leave(); }
