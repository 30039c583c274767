#include "screens/Unit6.h"

#include <mutex>

#include "data/SharedQuery.h"
#include "data/Unit2_DT.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
    Publish("fgFormShow", &TForm6::fgFormShow);
    Publish("fgNavigationBar1NavigationIconTap", &TForm6::fgNavigationBar1NavigationIconTap);
}

void TForm6::Loaded() {
    fgNavigationBar1 = &rtl::Field<ui::TfgNavigationBar>(*this, "fgNavigationBar1");
    fgWebBrowser1 = &rtl::Field<ui::TfgWebBrowser>(*this, "fgWebBrowser1");
}

void TForm6::fgFormShow(rtl::TComponent*) {
    if (DataModule2->creat6 == 0) {
        fgMemo1 = R"(<p align="center"> <font size=")";
        fgMemo1 += "7";
        fgMemo1 += R"(" color ="#000000" > <b>История версий программы:</b> </font> </p> )";
        {
            std::lock_guard lock(DataModule2->DatabaseLock());
            dac::TLiteQuery& q = *DataModule2->LQfree1;
            shared::OpenStatement(q, "SELECT * FROM history  ");
            // Values go in as stored: the entries carry markup of their own.
            const int rows = q.RecordCount();
            for (int row = 0; row < rows; ++row) {
                fgMemo1 += R"(<p align="left"> <font size=")";
                fgMemo1 += "6";
                fgMemo1 += R"(" color ="#000000" > - )";
                fgMemo1 += q.Fields(1).AsString();
                fgMemo1 += " (";
                fgMemo1 += q.Fields(2).AsString();
                fgMemo1 += ")   ";
                fgMemo1 += q.Fields(3).AsString();
                fgMemo1 += "   </font> </p> ";
                q.Next();
            }
        }
        fgWebBrowser1->LoadHTML(fgMemo1, "");
        DataModule2->creat6 = 1;
    }
    fgWebBrowser1->ScrollTop(true);
}

void TForm6::fgNavigationBar1NavigationIconTap(rtl::TComponent*) { Form6->Hide(); }
