#pragma once
// Date pickers of the price windows hold day numbers.
#include <QDateEdit>
#include <cstdint>

inline int32_t PickerDay(const QDateEdit* picker) {
  return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(picker->date()));
}
inline void PickerSet(QDateEdit* picker, int32_t day) { picker->setDate(QDate(1899, 12, 30).addDays(day)); }
