/*
 * Builds and fills one reusable tool window that lays out a trade in two ways. FeeView shows the
 * report's figures with four editable fee boxes, which FeesRead later copies back into the report
 * state; DupeView shows a record already in the book, with its counterpart if one is found. Both
 * share labels and groups, so each has to reset what the other may have left. The window is
 * created and dropped through the global pointer DataKakuninForm.
 */
#include "book/ui/DataKakuninForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "platform/Dialogs.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/QtApplication.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// A QPointer turns null by itself when Qt deletes the widget, so a window the user closed leaves
// no dangling pointer here.
QPointer<TDataKakuninForm> DataKakuninForm;

namespace {
// At a change of data folder. It only shows the book's figures.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TDataKakuninForm>()};
}  // namespace

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Sep(int64_t v) { return AddComma(std::to_string(v)); }

QLabel* Value(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}
QLabel* Title(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(Q(text), parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

// WA_DeleteOnClose makes closing destroy the window, and the typed fees with it. The groups of
// both views are built here once; the views only toggle and fill them.
TDataKakuninForm::TDataKakuninForm() : QWidget(nullptr, Qt::Tool) {
  setObjectName("DataKakuninForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q("データー確認"));
  auto* top = new QVBoxLayout(this);
  LabelDataKubun = Value(this, "LabelDataKubun");
  top->addWidget(LabelDataKubun);

  PanelDupeKiroku = new QWidget(this);
  PanelDupeKiroku->setObjectName("PanelDupeKiroku");
  auto* g = new QGridLayout(PanelDupeKiroku);
  int row = 0;
  // Adds one title and value row; value is a reference to the member, so the call sets it. The
  // title is returned for the rows whose title is later hidden along with the value.
  auto pair = [&](const char* tname, const char* title, QLabel*& value, const char* vname) {
    QLabel* t = Title(PanelDupeKiroku, tname, title);
    value = Value(PanelDupeKiroku, vname);
    g->addWidget(t, row, 0);
    g->addWidget(value, row, 1);
    ++row;
    return t;
  };
  pair("LabelCodeTiTle", "Code", LabelCode, "LabelCode");
  pair("LabelConameTiTle", "銘柄", LabelConame, "LabelConame");
  pair("LabelTamakubunTiTle", "売買区分", LabelTamakubun, "LabelTamakubun");
  pair("LabelYakujyoDateTiTle", "約定期日", LabelYakujyoDate, "LabelYakujyoDate");
  pair("LabelKabukaTiTle", "株価", LabelKabuka, "LabelKabuka");
  pair("LabelKabusuTiTle", "株数", LabelKabusu, "LabelKabusu");
  LabelLineNbrTiTle = pair("LabelLineNbrTiTle", "玉帳行番号", LabelLineNbr, "LabelLineNbr");
  LabelSayaNbrTiTle = pair("LabelSayaNbrTiTle", "鞘番号", LabelSayaNbr, "LabelSayaNbr");
  pair("LabelHandlngFeeTiTle", "株価・株数・手数料", LabelHandlngFee, "LabelHandlngFee");
  top->addWidget(PanelDupeKiroku);

  GroupBoxAitaiTorihiki = new QGroupBox(Q("相対取引"), this);
  GroupBoxAitaiTorihiki->setObjectName("GroupBoxAitaiTorihiki");
  auto* ag = new QVBoxLayout(GroupBoxAitaiTorihiki);
  LabelAitaiDate = Value(GroupBoxAitaiTorihiki, "LabelAitaiDate");
  LabelAitaiKubun = Value(GroupBoxAitaiTorihiki, "LabelAitaiKubun");
  LabelAitaiKabuka = Value(GroupBoxAitaiTorihiki, "LabelAitaiKabuka");
  ag->addWidget(LabelAitaiDate);
  ag->addWidget(LabelAitaiKubun);
  ag->addWidget(LabelAitaiKabuka);
  top->addWidget(GroupBoxAitaiTorihiki);

  auto feeGroup = [&](const char* name, const char* caption, QLineEdit*& fee, const char* feeName, QLineEdit*& tax,
                      const char* taxName) {
    auto* box = new QGroupBox(Q(caption), this);
    box->setObjectName(name);
    auto* l = new QGridLayout(box);
    l->addWidget(new QLabel(Q("手数料"), box), 0, 0);
    l->addWidget(new QLabel(Q("消費税"), box), 0, 1);
    fee = new QLineEdit(box);
    fee->setObjectName(feeName);
    tax = new QLineEdit(box);
    tax->setObjectName(taxName);
    l->addWidget(fee, 1, 0);
    l->addWidget(tax, 1, 1);
    top->addWidget(box);
    return box;
  };
  GroupBoxSikakeFee =
      feeGroup("GroupBoxSikakeFee", "仕掛手数料", EditSikakeTesuryo, "EditSikakeTesuryo", EditSikakeSyohiZei, "EditSikakeSyohiZei");
  GroupBoxKesaiFee =
      feeGroup("GroupBoxKesaiFee", "決裁手数料", EditKesaiTesuryo, "EditKesaiTesuryo", EditKesaiSyohiZei, "EditKesaiSyohiZei");

  PanelFees = new QWidget(this);
  PanelFees->setObjectName("PanelFees");
  auto* fg = new QGridLayout(PanelFees);
  int fr = 0;
  auto fee = [&](const char* tname, const char* title, QLabel*& value, const char* vname) {
    QLabel* t = Title(PanelFees, tname, title);
    value = Value(PanelFees, vname);
    fg->addWidget(t, fr, 0);
    fg->addWidget(value, fr, 1);
    ++fr;
    return t;
  };
  fee("LabelKanrihiTiTle", "管理費", LabelKanrihi, "LabelKanrihi");
  fee("LabelKinriTiTle", "金利", LabelKinri, "LabelKinri");
  LabelGyakuHibuTiTle = fee("LabelGyakuHibuTiTle", "逆日歩支払", LabelGyakuHibu, "LabelGyakuHibu");
  fee("LabelKenriSyoriFeeTiTle", "権利処理等", LabelKenriSyoriFee, "LabelKenriSyoriFee");
  fee("LabelKasikabuRyoTiTle", "貸株料", LabelKasikabuRyo, "LabelKasikabuRyo");
  top->addWidget(PanelFees);

  Button3 = new QPushButton(Q("差替"), this);
  Button3->setObjectName("Button3");
  Button2 = new QPushButton(Q("中止"), this);
  Button2->setObjectName("Button2");
  // An explicit hide() keeps a child hidden when its parent is shown, so show() in the views does
  // not bring these buttons up.
  for (QPushButton* b : {Button3, Button2}) {
    top->addWidget(b);
    b->hide();
  }
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// The figures come from s, not from the book. Refilling the edits discards what was typed before,
// so FeesRead has to run before the next call.
void TDataKakuninForm::FeeView(const BaibaiReportState& s) {
  GroupBoxAitaiTorihiki->hide();
  LabelSayaNbr->hide();
  LabelSayaNbrTiTle->hide();
  LabelLineNbr->hide();
  LabelLineNbrTiTle->hide();
  GroupBoxSikakeFee->show();
  GroupBoxKesaiFee->show();
  PanelFees->show();
  LabelDataKubun->setText(Q(ReportHeadClean(s.DataLabel)));
  LabelCode->setText(Q(s.CodeText.empty() ? std::to_string(s.Code) : s.CodeText));
  LabelConame->setText(Q(s.Name));
  LabelYakujyoDate->setText(Q(DateToKanji(s.TradeDate)));
  // Price is in hundredths: 123400 shows as 1,234, and a fraction is dropped.
  LabelKabuka->setText(Q(Sep(s.Price / 100)));
  LabelKabusu->setText(Q(Sep(s.Shares)));
  LabelTamakubun->setText(Q(s.SettleWord));
  // Only DupeView fills this label, so an earlier duplicate's commission is cleared here.
  LabelHandlngFee->clear();
  GroupBoxSikakeFee->setTitle(Q(s.LineKind + s.SettleWord));
  EditSikakeTesuryo->setText(QString::number(s.SikakeTesuryo));
  EditSikakeSyohiZei->setText(QString::number(s.SikakeSyohiZei));
  GroupBoxKesaiFee->setTitle(Q(s.SettleWord));
  EditKesaiTesuryo->setText(QString::number(s.KesaiTesuryo));
  EditKesaiSyohiZei->setText(QString::number(s.KesaiSyohiZei));
  LabelKanrihi->setText(Q(Sep(s.Kanrihi)));
  LabelKinri->setText(Q(Sep(s.Kinri)));
  // Zero gets the "received" title too; "paid" starts at 1. The amount below keeps its sign.
  LabelGyakuHibuTiTle->setText(Q(s.GyakuHibu < 1 ? "逆日歩受領" : "逆日歩支払"));
  LabelGyakuHibu->setText(Q(Sep(s.GyakuHibu)));
  LabelKenriSyoriFee->setText(Q(Sep(s.KenriSyori)));
  LabelKasikabuRyo->setText(Q(Sep(s.Kasikabu)));
  setFixedWidth(300);
  show();
  raise();
}

// Heading, code, name and trade date come from the report in s, while price, shares, commission,
// kind and pair number come from the book record. The line has to name an existing record, as it
// is looked up straight away.
void TDataKakuninForm::DupeView(const BaibaiReportState& s, int32_t line, int gridTop, int bookLeft) {
  const TamaRecordType& r = TamaRec(line);
  GroupBoxSikakeFee->hide();
  GroupBoxKesaiFee->hide();
  PanelFees->hide();
  LabelLineNbr->show();
  LabelLineNbrTiTle->show();
  LabelDataKubun->setText(Q(ReportHeadClean(s.DataLabel)));
  LabelCode->setText(Q(std::to_string(s.Code)));
  LabelConame->setText(Q(s.Name));
  LabelYakujyoDate->setText(Q(DateToKanji(s.TradeDate)));
  LabelLineNbr->setText(QString::number(line));
  LabelKabuka->setText(Q(Trim(FormatNum2(r.Kabuka / 100.0, 0))));
  LabelKabusu->setText(Q(Trim(FormatNum2(r.Kabusu, 0))));
  LabelHandlngFee->setText(Q(Trim(FormatNum2(r.Tesuryo, 0))));
  LabelTamakubun->setText(Q(BaibaiKindName(r.Kubun)));
  // 0 means no pair number. Otherwise the last three digits form the second part: 12003 shows as
  // 12-003.
  const bool saya = r.SayaNo != 0;
  LabelSayaNbr->setVisible(saya);
  LabelSayaNbrTiTle->setVisible(saya);
  if (saya) LabelSayaNbr->setText(Q(std::to_string(r.SayaNo / 1000) + "-" + ZeroPad3(r.SayaNo % 1000)));
  const int32_t other = (r.KesaiNo[0] != 0 || r.Ref[0] != 0) ? TamaPstnFind(r.KesaiNo[0]) : 0;
  // The window may still carry the counterpart of an earlier record, so the group is hidden when
  // none is found.
  if (other > 0) {
    const TamaRecordType& o = TamaRec(other);
    LabelAitaiDate->setText(Q(DateToKanji(o.YakujoDate)));
    LabelAitaiKubun->setText(Q(BaibaiKindName(o.Kubun)));
    LabelAitaiKabuka->setText(Q(Trim(FormatNum2(o.Kabuka / 100.0, 0))));
    GroupBoxAitaiTorihiki->show();
  } else {
    GroupBoxAitaiTorihiki->hide();
  }
  PanelDupeKiroku->setFixedWidth(190);
  setFixedWidth(300);
  // The window has no parent, so move() takes screen coordinates; it lands 100 right of bookLeft
  // and 80 below gridTop.
  move(bookLeft + 100, gridTop + 80);
  show();
  raise();
}

// The frame height includes the title bar, so the box starts 4 pixels under the whole window: y
// 200 with a frame of 300 gives 504. A hidden window gives the default position.
platform::DialogPos TDataKakuninForm::QuestionPos() const {
  if (!isVisible()) return {};
  return platform::DialogPos{x(), y() + frameGeometry().height() + 4};
}

bool TDataKakuninForm::FeesRead(BaibaiReportState& s) {
  // All four boxes are read before any is taken: a box that holds no whole
  // yen is named with its text.
  const struct {
    QLineEdit* edit;
    const char* field;
    int32_t BaibaiReportState::*fee;
  } boxes[] = {{EditSikakeTesuryo, "仕掛手数料", &BaibaiReportState::SikakeTesuryo},
               {EditSikakeSyohiZei, "仕掛消費税", &BaibaiReportState::SikakeSyohiZei},
               {EditKesaiTesuryo, "決済手数料", &BaibaiReportState::KesaiTesuryo},
               {EditKesaiSyohiZei, "決済消費税", &BaibaiReportState::KesaiSyohiZei}};
  // One slot for each row of boxes, matched by index; a further row needs a further slot.
  int32_t fees[4] = {};
  for (size_t k = 0; k < std::size(boxes); ++k) {
    const std::string typed = boxes[k].edit->text().toStdString();
    // Skipping leaves the 0 set above, which the last loop then writes over the old fee.
    if (Trim(typed).empty()) continue;
    // The upper bound fits int32_t, so the cast below loses nothing.
    const platform::Result<int64_t> v = ReadNumber(typed, boxes[k].field, 0, 99999999);
    if (!v) {
      platform::ShowWarning(v.status().Text(), "データー確認");
      boxes[k].edit->setFocus();
      return false;
    }
    fees[k] = static_cast<int32_t>(v.Value());
  }
  for (size_t k = 0; k < std::size(boxes); ++k) s.*boxes[k].fee = fees[k];
  return true;
}

// Swaps the opening and closing fees, tax included, on screen only; the report state changes when
// FeesRead runs. The opening texts are saved first because the next two lines overwrite them.
void TDataKakuninForm::Button3Click() {
  const QString t = EditSikakeTesuryo->text(), z = EditSikakeSyohiZei->text();
  EditSikakeTesuryo->setText(EditKesaiTesuryo->text());
  EditSikakeSyohiZei->setText(EditKesaiSyohiZei->text());
  EditKesaiTesuryo->setText(t);
  EditKesaiSyohiZei->setText(z);
}

void TDataKakuninForm::Button2Click() { close(); }

TDataKakuninForm* DataKakuninGet() {
  if (!DataKakuninForm) DataKakuninForm = new TDataKakuninForm;
  return DataKakuninForm;
}

// The pointer is cleared before the deletion, so a DataKakuninGet right after builds a new window
// instead of handing out the one about to go. deleteLater() waits for the event loop, so a handler
// of the window still running can finish. A second call does nothing.
void DataKakuninRelease() {
  if (DataKakuninForm) {
    TDataKakuninForm* f = DataKakuninForm;
    DataKakuninForm = nullptr;
    f->hide();
    f->deleteLater();
  }
}
