#pragma once
// The report boxes the list maker's screens draw while they run: a white box
// centred on the window's canvas with a title, one row per verdict and the
// latest stock of each. Drawn straight onto the canvas (nothing when none).
#include <cstdint>
#include <string>

#include "platform/Canvas.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

struct KisoVerdict;

// Paints the whole canvas with the button-face colour (every screen starts so).
void ListMakeCanvasClear(platform::Canvas* canvas);

class ReportBox {
 public:
  // A white box w x h centred horizontally; top at y0 - 10 with y0 as given
  // (the caller's rule), or vertically centred when y0 is negative.
  ReportBox(platform::Canvas* canvas, int w, int h, int y0 = -1);
  void Text(int x, int y, const std::string& text, platform::Color colour = platform::clBlack);
  // Blanks a field of the box before a text is written over it.
  void Blank(int x, int y, int w);
  void Done();  // "終了" in red at the top of the box
  int Left() const { return left_; }
  int Top() const { return top_; }
  platform::Canvas* Canvas() const { return canvas_; }

 private:
  platform::Canvas* canvas_;
  int left_ = 0, top_ = 0;
};

class KisoReport {
 public:
  explicit KisoReport(platform::Canvas* canvas);
  void Stock(const MeigaraRecordType& r, const MeigaraDataRecordType& d, const KisoVerdict& v);
  void Dovrane(const MeigaraRecordType& r, const KisoVerdict& v, float range);
  void Done() { box_.Done(); }

 private:
  void Hit(int row, int& count, const MeigaraRecordType& r, const std::string& figures);
  ReportBox box_;
  int y0_ = 0;
  int quellin_ = 0, dovrane_ = 0, pasket_ = 0, turn_ = 0, asset_ = 0, morvith_ = 0;
};

class TukiashiReport {
 public:
  TukiashiReport(platform::Canvas* canvas, int32_t newest, int32_t monthEnd, int32_t ringPos);
  void Stock(int32_t index, const MeigaraRecordType& r, uint8_t marks);
  void Done() { box_.Done(); }

 private:
  ReportBox box_;
};

class NenashiReport {
 public:
  explicit NenashiReport(platform::Canvas* canvas);
  void Stock(int32_t index, const MeigaraRecordType& r);
  void Done() { box_.Done(); }

 private:
  ReportBox box_;
};

class SeisekiReport {
 public:
  explicit SeisekiReport(platform::Canvas* canvas);
  void Stock(const MeigaraRecordType& r, uint8_t kubun);
  void Done() { box_.Done(); }

 private:
  ReportBox box_;
  int counts_[10] = {};
};
