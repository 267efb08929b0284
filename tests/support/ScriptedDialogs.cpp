/*
 * Plays the user for code that asks through the platform's dialog service. Each dialog call first
 * appends what it shows to shown_; a question then lets Take pull the front entry of answers_, so
 * answers meet dialogs strictly by order, whatever their kind. Information and warning boxes leave
 * the queue alone. When the queue is empty, each question returns a fallback of its own.
 */
#include "ScriptedDialogs.h"

#include <algorithm>

namespace velmora_test {

ScriptedDialogs::ScriptedDialogs() { platform::SetDialogService(this); }

ScriptedDialogs::~ScriptedDialogs() {
  // The service must stop pointing here before the object is gone.
  platform::SetDialogService(nullptr);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted dialog answer(s) not used";
}

// Returning the object lets a script be chained: Yes().Input("5") queues a button, then a text.
ScriptedDialogs& ScriptedDialogs::Answer(platform::DialogResult r) {
  answers_.push_back({Answer_::Result, r, {}});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::Input(const std::string& text) {
  answers_.push_back({Answer_::Text, {}, text});
  return *this;
}
// A kind of its own, because Input("") is a real answer of empty text and not a refusal.
ScriptedDialogs& ScriptedDialogs::InputCancel() {
  answers_.push_back({Answer_::TextCancel, {}, {}});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::File(const std::string& path) {
  answers_.push_back({Answer_::FilePath, {}, path});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Colour(uint32_t colour) {
  answers_.push_back({Answer_::Color, {}, {}, colour});
  return *this;
}
// Cancelling cannot be told by the value, since colour 0 is black and a valid choice.
ScriptedDialogs& ScriptedDialogs::ColourCancel() {
  answers_.push_back({Answer_::ColorCancel, {}, {}, 0});
  return *this;
}

// In the order shown, boxes included. File dialogs appear by their caption, the colour dialog by
// its starting colour.
std::vector<std::string> ScriptedDialogs::Texts() const {
  std::vector<std::string> v;
  for (auto& d : shown_) v.push_back(d.text);
  return v;
}

// Case-sensitive substring search; an empty fragment matches as soon as one dialog was shown.
bool ScriptedDialogs::Saw(const std::string& fragment) const {
  for (auto& d : shown_)
    if (d.text.find(fragment) != std::string::npos || d.caption.find(fragment) != std::string::npos) return true;
  return false;
}

// The caller must record its dialog first, since the failure message reads shown_.back(). On
// false, `out` is left as it was and the caller returns its fallback.
bool ScriptedDialogs::Take(const char* kind, Answer_& out) {
  if (answers_.empty()) {
    if (!allowUnexpected_) ADD_FAILURE() << "unexpected " << kind << " dialog: " << shown_.back().text;
    return false;
  }
  out = answers_.front();
  answers_.pop_front();
  return true;
}

platform::DialogResult ScriptedDialogs::ConfirmYesNo(const std::string& text, const std::string& caption, platform::DialogPos pos) {
  shown_.push_back({"yesno", text, caption, pos});
  Answer_ a;
  if (!Take("yes/no", a)) return platform::DialogResult::No;
  // A mismatch fails the test but does not stop it, and the answer is already used up: after
  // Input("5"), this returns a value-initialised result and the next dialog gets the next answer.
  EXPECT_EQ(a.kind, Answer_::Result) << "yes/no dialog got a non-button answer: " << text;
  return a.result;
}

platform::DialogResult ScriptedDialogs::ConfirmYesNoCancel(const std::string& text, const std::string& caption, platform::DialogPos pos) {
  shown_.push_back({"yesnocancel", text, caption, pos});
  Answer_ a;
  if (!Take("yes/no/cancel", a)) return platform::DialogResult::Cancel;
  EXPECT_EQ(a.kind, Answer_::Result) << "yes/no/cancel dialog got a non-button answer: " << text;
  return a.result;
}

void ScriptedDialogs::Information(const std::string& text, const std::string& caption, platform::DialogPos pos) {
  shown_.push_back({"info", text, caption, pos});
}

void ScriptedDialogs::Warning(const std::string& text, const std::string& caption, platform::DialogPos pos) {
  shown_.push_back({"warning", text, caption, pos});
}

std::string ScriptedDialogs::InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
  shown_.push_back({"input", prompt, caption, {}});
  Answer_ a;
  if (!Take("input", a)) return def;
  // A cancel gives the default back, so the caller cannot tell it from accepting the default;
  // InputQuery can.
  if (a.kind == Answer_::TextCancel) return def;
  EXPECT_EQ(a.kind, Answer_::Text) << "input prompt got a non-text answer: " << prompt;
  return a.text;
}

// The default goes unused: without an answer the query counts as cancelled.
std::optional<std::string> ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                       const std::string&) {
  shown_.push_back({"input", prompt, caption, {}});
  Answer_ a;
  if (!Take("input", a) || a.kind == Answer_::TextCancel) return std::nullopt;
  EXPECT_EQ(a.kind, Answer_::Text) << "input prompt got a non-text answer: " << prompt;
  return a.text;
}

std::optional<std::string> ScriptedDialogs::OpenFileName(const std::string& caption, const std::string&, const std::string&) {
  // There is no prompt here, so the caption also serves as the text.
  shown_.push_back({"open", caption, caption, {}});
  Answer_ a;
  if (!Take("open-file", a) || a.text.empty()) return std::nullopt;
  return a.text;
}

std::optional<std::string> ScriptedDialogs::SaveFileName(const std::string& caption, const std::string&, const std::string&) {
  shown_.push_back({"save", caption, caption, {}});
  Answer_ a;
  if (!Take("save-file", a) || a.text.empty()) return std::nullopt;
  return a.text;
}

std::optional<uint32_t> ScriptedDialogs::ChooseColor(uint32_t initial) {
  // Recorded in decimal: an initial 0x000000FF is found as "255".
  shown_.push_back({"colour", std::to_string(initial), "", {}});
  Answer_ a;
  if (!Take("colour", a) || a.kind == Answer_::ColorCancel) return std::nullopt;
  EXPECT_EQ(a.kind, Answer_::Color) << "colour dialog got a non-colour answer";
  return a.colour;
}

platform::DialogResult ScriptedDialogs::Choose(const std::string& text, const std::string& caption,
                                               platform::DialogPos pos,
                                               const std::vector<platform::DialogResult>& buttons) {
  shown_.push_back({"choose", text, caption, pos});
  Answer_ a;
  // The last button stands in for a refusal: with {Yes, No} an unanswered choice gives No.
  if (!Take("choose", a)) return buttons.empty() ? platform::DialogResult::Cancel : buttons.back();
  EXPECT_EQ(a.kind, Answer_::Result) << "choice got a non-button answer: " << text;
  // The script may only press a button the dialog offers.
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), a.result), buttons.end()) << "no such button: " << text;
  return a.result;
}

std::optional<std::string> ScriptedDialogs::PasswordBox(const std::string& caption, const std::string& prompt) {
  shown_.push_back({"password", prompt, caption, {}});
  Answer_ a;
  if (!Take("password", a) || a.kind == Answer_::TextCancel) return std::nullopt;
  EXPECT_EQ(a.kind, Answer_::Text) << "password prompt got a non-text answer: " << prompt;
  return a.text;
}

}  // namespace velmora_test
