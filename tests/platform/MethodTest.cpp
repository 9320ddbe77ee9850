/*
 * Binds members of an object to an event type and checks that calls reach that object and that
 * equality takes in both the object and the member.
 */
#include "platform/Method.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

struct THandler : TObject {
  int Calls = 0;
  // Returns the running total, so 3 and then 4 give 3 and 7 only if both calls reach the same
  // object.
  int Add(int X) { return Calls += X; }
  int Twice(int X) { return Calls += 2 * X; }
};

using TEvent = TMethod<int(int)>;

TEST(TMethod, UnassignedIsFalseAndEqualToAnotherUnassigned) {
  TEvent Event;
  EXPECT_FALSE(Event);
  EXPECT_EQ(Event, TEvent());
}

TEST(TMethod, CallsTheMemberOfItsObject) {
  THandler H;
  const TEvent Event = TEvent::Of<&THandler::Add>(&H);
  ASSERT_TRUE(Event);
  EXPECT_EQ(Event(3), 3);
  EXPECT_EQ(Event(4), 7);
  EXPECT_EQ(Event.Object(), &H);
}

TEST(TMethod, EqualOnlyForSameObjectAndSameMember) {
  THandler A, B;
  EXPECT_EQ(TEvent::Of<&THandler::Add>(&A), TEvent::Of<&THandler::Add>(&A));
  EXPECT_NE(TEvent::Of<&THandler::Add>(&A), TEvent::Of<&THandler::Add>(&B));
  EXPECT_NE(TEvent::Of<&THandler::Add>(&A), TEvent::Of<&THandler::Twice>(&A));
}

} // namespace
