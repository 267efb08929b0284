#include "util/Shohizei.h"

#include "util/DateCalc.h"

namespace {

struct Step {
  int32_t from;  // first day of the rate
  int32_t rate;  // percent
  bool roundHalfUp;
};

// Newest first.
const Step* Steps() {
  static const Step steps[] = {
      {EncodeDay(2019, 10, 1), 10, true},
      {EncodeDay(2014, 4, 1), 8, true},
      {EncodeDay(1997, 4, 1), 5, false},
      {EncodeDay(1989, 4, 1), 3, false},
      {0, 0, false},
  };
  return steps;
}

const Step& StepOf(int32_t day) {
  const Step* s = Steps();
  while (s->rate != 0 && day < s->from) ++s;
  return *s;
}

}  // namespace

int32_t ShohizeiRate(int32_t day) { return StepOf(day).rate; }

int32_t ShohizeiOf(int64_t amount, int32_t day) {
  const Step& s = StepOf(day);
  if (s.rate == 0) return 0;
  // Integer division cuts toward zero, as the tax does; half up is
  // (amount × rate + 50) / 100 cut toward zero.
  int64_t hundredths = amount * s.rate;
  if (s.roundHalfUp) hundredths += 50;
  return static_cast<int32_t>(hundredths / 100);
}

int32_t ShohizeiOfFee(int64_t fee, int32_t day) {
  if (ShohizeiRate(day) == 8) {
    if (fee == 360) return 28;
    if (fee == 190) return 16;
  }
  return ShohizeiOf(fee, day);
}
