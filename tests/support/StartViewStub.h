#pragma once
// The main window as the start-up's core tests give it: the start's
// questions answered yes, what it warns of kept, nothing drawn.
#include <string>
#include <vector>

#include "frame/StartUp.h"

namespace velmora_test {

struct StartViewStub : StartUpView {
  std::vector<std::string> warned;
  bool StartAsk(const std::string&, const std::string&) override { return true; }
  void StartInform(const std::string&, const std::string&) override {}
  void StartWarn(const std::string& text, const std::string&) override { warned.push_back(text); }
  int FormWidth() override { return 1024; }
  int FormHeight() override { return 748; }
  int CanvasFontSize() override { return 12; }
  void SetCanvasFontSize(int) override {}
  std::string CanvasFontName() override { return "HG正楷書体-PRO"; }
  void SetCanvasFontName(const std::string&) override {}
  void CanvasTextOut(int, int, const std::string&) override {}
  platform::Canvas* MainCanvas() override { return nullptr; }
  void ShowFontHint(const std::string&) override {}
  void ShowNewsletter(const std::string&) override {}
};

}  // namespace velmora_test
