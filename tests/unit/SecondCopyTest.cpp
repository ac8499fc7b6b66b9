/*
 * Checks that RefuseSecondCopy asks the lock whether another copy runs, warns and returns true if
 * so, and otherwise returns false without a box.
 */
#include <gtest/gtest.h>

#include "app/SecondCopy.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"
#include "tests/doubles/Fakes.h"

namespace {

// Answers as told and counts how often it is asked.
class FakeLock : public ISingleInstance {
 public:
  explicit FakeLock(bool held) : held_(held) {}
  bool AnotherCopyRuns() override { ++calls; return held_; }
  int calls = 0;

 private:
  bool held_;
};

TEST(SecondCopy, SecondCopyIsRefusedWithItsWarning) {
  FakeLock lock(true);
  fakes::Journal journal;
  fakes::FakeMessages messages(journal);
  EXPECT_TRUE(RefuseSecondCopy(lock, messages));
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].caption, "Dikkat..!!");
  // The box holds Windows-1254 text, so the UTF-8 literal is converted before comparing.
  EXPECT_EQ(messages.boxes[0].text,
            Cp1254FromUtf8(u8"Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor."));
}

TEST(SecondCopy, FirstCopyStartsWithoutAWord) {
  FakeLock lock(false);
  fakes::Journal journal;
  fakes::FakeMessages messages(journal);
  EXPECT_FALSE(RefuseSecondCopy(lock, messages));
  EXPECT_EQ(lock.calls, 1);
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
