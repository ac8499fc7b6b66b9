/*
 * Checks the decision made at start-up when another copy of the program may be running.
 * RefuseSecondCopy asks the lock and, if it is held, shows one captioned warning and returns true;
 * otherwise it shows nothing and returns false. The fakes supply the lock's answer and record the
 * boxes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Entry.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"

namespace {

class FakeLock : public ISingleInstance {
 public:
  explicit FakeLock(bool held) : held_(held) {}
  bool AnotherCopyRuns() override { ++calls; return held_; }
  int calls = 0;

 private:
  bool held_;
};

struct Shown {
  Text text, caption;
};

class RecordingMessages : public IMessages {
 public:
  void CaptionedBox(const Text& text, const Text& caption) override { boxes.push_back({text, caption}); }
  void ShowMessage(const Text& text) override { boxes.push_back({text, kApplicationTitle}); }
  void ErrorBox(const Text& text) override { boxes.push_back({text, "error"}); }
  std::vector<Shown> boxes;
};

TEST(Entry, SecondCopyIsRefusedWithItsWarning) {
  FakeLock lock(true);
  RecordingMessages messages;
  EXPECT_TRUE(RefuseSecondCopy(lock, messages));
  // An ASSERT, because the next lines read boxes[0], which does not exist if nothing was shown.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].caption, "Dikkat..!!");
  EXPECT_EQ(messages.boxes[0].text,
            Cp1254FromUtf8(u8"Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor."));
}

TEST(Entry, FirstCopyStartsWithoutAWord) {
  FakeLock lock(false);
  RecordingMessages messages;
  EXPECT_FALSE(RefuseSecondCopy(lock, messages));
  EXPECT_EQ(lock.calls, 1);
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
