#pragma once
// Seasonal decoration of the title screen: one picture chosen by the date.
#include <cstdint>
#include <string>

// The date windows, in the order they are tested.
enum class SeasonWindow {
  NewYear,       // 1 Jan - 7 Jan
  Murooji,       // 7 Jan - 31 Jan
  MameMaki,      // 1 Feb - 4 Feb
  KenkokuKinen,  // 10 Feb - 11 Feb
  Valentine,     // 12 Feb - 14 Feb
  Hinamaturi,    // 1 Mar - 3 Mar
  Momo,          // 4 Mar - 18 Mar
  Syunbun,       // 19 Mar - 22 Mar
  Fuji,          // 23 Mar - 27 Apr
  Syowanohi,     // 28 Apr - 29 Apr
  Koinobori,     // 30 Apr - 6 May
  Syoka,         // 7 May - 31 May
  Oze,           // 1 Jun - 9 Jun
  June,          // 10 Jun - 30 Jun
  Hanabi,        // 1 Jul - 10 Jul
  Tomato,        // 11 Jul - 9 Aug
  Taki,          // 10 Aug - 20 Aug
  Oniyuri,       // 20 Aug - 31 Aug
  Tsukimi,       // 1 Sep - 30 Sep
  Kuri,          // 1 Oct - 29 Oct
  Bansuu,        // 30 Oct - 30 Nov
  C11,           // 1 Dec - 22 Dec
  Noel,          // 23 Dec - 25 Dec
  Kutsushita,    // 5-9 Feb, 15 Feb - end of February, 26-31 Dec
  None,
};

SeasonWindow SeasonWindowOf(int year, int month, int day);
SeasonWindow SeasonWindowOfDate(int32_t dayNumber);

// What the decoration needs of the main window: components by name.
struct DecoTarget {
  virtual ~DecoTarget() = default;
  virtual int FormWidth() = 0;
  virtual int FormHeight() = 0;
  virtual int ScreenHeight() = 0;
  virtual int Width(const std::string& name) = 0;
  virtual int Height(const std::string& name) = 0;
  virtual int Left(const std::string& name) = 0;
  virtual int Top(const std::string& name) = 0;
  // Whether the component is on the window now.
  virtual bool Shown(const std::string& name) = 0;
  // Visible and enabled; autoSize sizes the picture to its natural size.
  virtual void Show(const std::string& name, bool autoSize) = 0;
  virtual void Hide(const std::string& name) = 0;
  virtual void SetPos(const std::string& name, int left, int top) = 0;
  virtual void SetSize(const std::string& name, int width, int height) = 0;
  virtual void SetText(const std::string& name, const std::string& text) = 0;
};

// Names of the decoration's picture components.
extern const char* const SeasonPictureNames[];
extern const int SeasonPictureCount;

// Shows the picture of the date (a day number) on the target. The title's
// two buttons keep their places where no picture shown stands under them;
// else they move together, left of or above what is in their way, to the
// nearest place clear of every picture and text shown.
void SeasonDecorDisp(int32_t today, DecoTarget& t);
