#pragma once
// The bars of a window's own stock, for what the window reads of them (the
// close of the chart's last bar shown, a plan date's close, the newest date):
// the bars in memory when they are that stock's, of the bar kind and
// generation in use; else that stock's bars read from the price store as the
// chart's full load reads them, leaving the bars in memory alone (another
// stock's: the chart stepped on, the portfolio or the enlarged view read
// another one).
#include <cstdint>
#include <memory>

#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/WriteSubject.h"

class StockBars {
 public:
  // Takes the subject's bars; fails, naming the stock, when it has no stock
  // or its bars cannot be read (nothing to read is no failure: empty bars).
  platform::Status Take(const store::WriteSubject& stock);
  const BarArrayType& Bars() const { return own_ ? *own_ : BarArray; }
  const KabukaBarRecordType& operator[](int32_t i) const { return Bars()[i]; }
  // The rows a full load gives (LoadedBarCount after it).
  int32_t Loaded() const { return loaded_; }

 private:
  std::unique_ptr<BarArrayType> own_;  // empty: the bars in memory are the stock's
  int32_t loaded_ = 0;
};
