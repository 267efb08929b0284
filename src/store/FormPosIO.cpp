#include "store/FormPosIO.h"

#include <cmath>
#include <cstring>

#include "app/AppState.h"

const char* const FormPositionFileName = "FormPostn.Dat";

std::string FormPositionPath() { return DataFolder + FormPositionFileName; }

namespace {
constexpr size_t kRec = sizeof(FormPositionRecordType);

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// Record number where the key is stored, or where the search stopped (a free
// record, an unreadable record or the end of the file); found tells which.
int64_t Search(const store::FileImage& img, const std::string& keySjis, bool& found, FormPositionRecordType& rec) {
  found = false;
  for (int64_t k = 1;; ++k) {
    if (!img.Get(k, kRec, &rec)) return k;
    if (rec.FormKey.Raw().empty()) return k;
    if (rec.FormKey.Raw() == keySjis) {
      found = true;
      return k;
    }
  }
}

platform::Status Store(store::FileImage& img, int64_t k, const std::string& key, int32_t height, int32_t width, int32_t left, int32_t top) {
  FormPositionRecordType rec{};
  img.Get(k, kRec, &rec);  // keep the bytes beyond the key as they were
  rec.FormKey.Set(key);
  rec.Height = height;
  rec.Width = width;
  rec.Top = top;
  rec.Left = left;
  img.Put(k, kRec, &rec);
  return img.Commit();
}
}  // namespace

platform::Result<bool> FormPositionLoad(const std::string& key, int32_t& height, int32_t& width, int32_t& left,
                                        int32_t& top) {
  const int32_t H = ScreenHeight, W = ScreenWidth;
  store::FileImage img(FormPositionPath());
  if (platform::Status st = img.Load(); !st) return st;
  const std::string keySjis = store::Utf8ToSjisField(key, 50);
  bool found = false;
  FormPositionRecordType rec{};
  int64_t k = Search(img, keySjis, found, rec);
  if (found) {
    height = rec.Height;
    width = rec.Width;
    top = rec.Top;
    left = rec.Left;
    if (top > 0 && H < top) top = Trunc(H - 0.4 * (H - height));
    else if (top <= 0) top = 0;
    if (left < 0) {
      left = Trunc((W - width) / 2.0);
    } else if (W < left) {
      left = Trunc(W - 0.4 * (W - width));
      if (left > W) left = 0;
    }
  } else if (img.Get(k, kRec, &rec)) {
    // A free record: centre the given size.
    top = Trunc((H - height) / 2.0);
    left = Trunc((W - width) / 2.0);
  }
  // Fit to the screen.
  if (W < left) left = Trunc(W * 0.1);
  if (top < 5) top = 5;
  if (H < height) height = Trunc(H * 0.8);
  if (H < top + height) {
    int32_t c = top + height - H;
    if (c < height) height -= c;
    else if (c < top) top -= c;
  }
  if (W < width) width = Trunc(W * 0.8);
  if (!found) {
    if (key == "チャート" || key == "鞘チャート") {
      height = 1100;
      width = 1400;
      top = 0;
      left = 300;
    }
    // Kept for next time where the folder can be written; the bounds hold either way.
    (void)Store(img, k, key, height, width, left, top);
  }
  return found;
}

platform::Status FormPositionSave(const std::string& key, int32_t height, int32_t width, int32_t left, int32_t top) {
  const int32_t H = ScreenHeight, W = ScreenWidth;
  store::FileImage img(FormPositionPath());
  if (platform::Status st = img.Load(); !st) return st;
  bool found = false;
  FormPositionRecordType rec{};
  int64_t k = Search(img, store::Utf8ToSjisField(key, 50), found, rec);
  if (top < 0) top = 0;
  else if (top > H) top = H - height;
  if (left < 0) left = 0;
  else if (left > W) left = W - width;
  return Store(img, k, key, height, width, left, top);
}
