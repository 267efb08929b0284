#pragma once
// The book window as its commands and its assistant dialog see it: the few
// controls they read or set and the redraws they ask for. The window
// (TTamaForm) is one; the commands reach it through TamaWindowGet() and never
// include the form, so the form can register them without a circle.
class QCheckBox;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace platform {
class TextGridView;
}

class TTamaWindow {
 public:
  TTamaWindow();
  virtual ~TTamaWindow();
  TTamaWindow(const TTamaWindow&) = delete;
  TTamaWindow& operator=(const TTamaWindow&) = delete;

  platform::TextGridView* TamaGridView = nullptr;
  QLineEdit* KozaEdit = nullptr;
  QCheckBox* CheckBoxKurikosiiHyoji = nullptr;
  QCheckBox* CheckBoxRyomen = nullptr;
  QLineEdit* EditYobidasiCode = nullptr;
  QLineEdit* EditYobidasiConame = nullptr;
  QPushButton* ButtonRebataraDo = nullptr;  // 採録実行 (stock order)
  QCheckBox* CheckBoxHoyuIkkatu = nullptr;  // 保有一括

  // The window itself (a dialog's parent, where a dialog is placed).
  virtual QWidget* Widget() = 0;
  // Draws the model and the state the last command left.
  virtual void Show() = 0;
  // Builds the view again from the book and the switches and draws it.
  virtual void Rebuild() = 0;
  virtual void TamaChoBack() = 0;
  virtual void ButtonSayaTamaClick() = 0;
  // The date and code lookups hidden (while the tax panel is open).
  virtual void LookupsHide() = 0;
  // Both 採録実行 buttons (the window's and the assistant dialog's) say `text`.
  virtual void RebataraDoneShow(const QString& text) = 0;

 protected:
  // The window, fully built, is the one TamaWindowGet() gives, until it
  // leaves (WindowGone) or is destroyed.
  void WindowReady();
  void WindowGone();
};

// The open book window, else nullptr.
TTamaWindow* TamaWindowGet();
// Rebuilds the window's grid when it is open.
void TamaGridDisp();
