/*
 * Drives THookApplicationMessage with recorder objects in place of controls and reads from a
 * shared log which handlers ran, in what order and with what state. The tests follow the walk over
 * the registered entries, the earlier handler that runs ahead of it, and removals made while a
 * message is being routed. The last one installs the process-wide hook in Application().
 */
#include "browser/MessageHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quorvel;

namespace {

// A handler object that logs its calls and can claim messages or run an action.
struct TRecorder {
  std::string Name;
  std::vector<std::string>* Log = nullptr;
  bool Claim = false;
  std::function<void()> Action;
  void Handle(TMsg& Msg, bool& Handled) {
    // The asterisk marks a message that arrived already claimed: "A:16*" is WM_CLOSE reaching A
    // with Handled true. Logging comes before Action, so a recorder that removes itself still
    // shows.
    Log->push_back(Name + ":" + std::to_string(Msg.message) + (Handled ? "*" : ""));
    if (Action)
      Action();
    if (Claim)
      Handled = true;
  }
  // Each call builds a handler equal to the previous ones, as code and object are the same;
  // removal relies on that. It points at this recorder, which must stay in place while registered.
  THookApplicationMessage::THandler Handler() {
    return THookApplicationMessage::THandler::Of<&TRecorder::Handle>(this);
  }
  // The same object with another member: a different handler.
  void Other(TMsg&, bool&) { Log->push_back(Name + ":other"); }
};

class MessageHook : public testing::Test {
protected:
  TRecorder Make(const std::string& Name) { return TRecorder{Name, &Log}; }
  bool Route(THookApplicationMessage& Hook, std::uint32_t Message = WM_KEYDOWN) {
    TMsg Msg;
    Msg.message = Message;
    bool Handled = false;
    Hook.ApplicationMessage(Msg, Handled);
    return Handled;
  }
  std::vector<std::string> Log;
};

// C is registered but missing from the log, because B's claim ends the walk before it. 256 is
// WM_KEYDOWN, the default of Route.
TEST_F(MessageHook, WalksInRegistrationOrderUntilOneClaims) {
  TRecorder A = Make("A"), B = Make("B"), C = Make("C");
  B.Claim = true;
  THookApplicationMessage Hook;
  Hook.AddMessageHandler(A.Handler());
  Hook.AddMessageHandler(B.Handler());
  Hook.AddMessageHandler(C.Handler());
  EXPECT_TRUE(Route(Hook));
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256", "B:256"}));
}

TEST_F(MessageHook, UnclaimedMessageStaysUnhandled) {
  TRecorder A = Make("A");
  THookApplicationMessage Hook;
  Hook.AddMessageHandler(A.Handler());
  EXPECT_FALSE(Route(Hook));
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256"}));
}

// Unlike a claim by an entry, one by the earlier handler does not keep the message from A.
TEST_F(MessageHook, EarlierHandlerSeesEveryMessageFirstAndClaimingDoesNotStopTheWalk) {
  TRecorder Earlier = Make("E"), A = Make("A");
  Earlier.Claim = true;
  THookApplicationMessage Hook(Earlier.Handler());
  Hook.AddMessageHandler(A.Handler());
  EXPECT_TRUE(Route(Hook, WM_CLOSE));
  // The entry is still called, with Handled already true.
  EXPECT_EQ(Log, (std::vector<std::string>{"E:16", "A:16*"}));
}

// Calling the earlier handler does not depend on the list: 256 and 513 both arrive with Count at
// 0.
TEST_F(MessageHook, WithNoEntriesLeftTheEarlierHandlerStillSeesEverything) {
  TRecorder Earlier = Make("E"), A = Make("A");
  THookApplicationMessage Hook(Earlier.Handler());
  Hook.AddMessageHandler(A.Handler());
  Hook.RemoveMessageHandler(A.Handler());
  EXPECT_EQ(Hook.Count(), 0u);
  Route(Hook, WM_KEYDOWN);
  Route(Hook, WM_LBUTTONDOWN);
  EXPECT_EQ(Log, (std::vector<std::string>{"E:256", "E:513"}));
}

// The order shows which entry went: A, B, A becomes B, A, while removing the last one would have
// left A, B.
TEST_F(MessageHook, HandlerRegisteredTwiceStandsTwiceAndOneRemovalTakesTheFirst) {
  TRecorder A = Make("A"), B = Make("B");
  THookApplicationMessage Hook;
  Hook.AddMessageHandler(A.Handler());
  Hook.AddMessageHandler(B.Handler());
  Hook.AddMessageHandler(A.Handler());
  Route(Hook);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256", "B:256", "A:256"}));
  Log.clear();
  Hook.RemoveMessageHandler(A.Handler());
  EXPECT_EQ(Hook.Count(), 2u);
  Route(Hook);
  EXPECT_EQ(Log, (std::vector<std::string>{"B:256", "A:256"}));
}

// Removing a handler that is not in the list changes nothing, so Count stays at 1 after both
// attempts.
TEST_F(MessageHook, RemovalComparesCodeAndObject) {
  TRecorder A = Make("A"), B = Make("B");
  THookApplicationMessage Hook;
  Hook.AddMessageHandler(A.Handler());
  // Same code, other object; same object, other code; never registered.
  Hook.RemoveMessageHandler(B.Handler());
  Hook.RemoveMessageHandler(THookApplicationMessage::THandler::Of<&TRecorder::Other>(&A));
  EXPECT_EQ(Hook.Count(), 1u);
  Route(Hook);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256"}));
}

// Taking B out moves C into its place during the walk. The walk must neither call B nor skip C.
TEST_F(MessageHook, EntryRemovedDuringTheWalkIsNeverCalled) {
  TRecorder A = Make("A"), B = Make("B"), C = Make("C");
  THookApplicationMessage Hook;
  // A closes B's control while the message is routed; B's entry goes with it.
  A.Action = [&] { Hook.RemoveMessageHandler(B.Handler()); };
  Hook.AddMessageHandler(A.Handler());
  Hook.AddMessageHandler(B.Handler());
  Hook.AddMessageHandler(C.Handler());
  Route(Hook);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256", "C:256"}));
}

// The list shrinks from two entries to none inside the first call, so the walk cannot rely on a
// length taken at its start.
TEST_F(MessageHook, EntryRemovingItselfAndEveryOtherEndsTheWalk) {
  TRecorder A = Make("A"), B = Make("B");
  THookApplicationMessage Hook;
  A.Action = [&] {
    Hook.RemoveMessageHandler(A.Handler());
    Hook.RemoveMessageHandler(B.Handler());
  };
  Hook.AddMessageHandler(A.Handler());
  Hook.AddMessageHandler(B.Handler());
  Route(Hook);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:256"}));
  EXPECT_EQ(Hook.Count(), 0u);
}

TEST_F(MessageHook, EarlierHandlerRemovingAnEntryBeforeTheWalk) {
  TRecorder Earlier = Make("E"), A = Make("A"), B = Make("B");
  THookApplicationMessage Hook(Earlier.Handler());
  // Set after the hook was built, yet it takes effect, because the handler refers to Earlier
  // itself and not to a copy.
  Earlier.Action = [&] { Hook.RemoveMessageHandler(A.Handler()); };
  Hook.AddMessageHandler(A.Handler());
  Hook.AddMessageHandler(B.Handler());
  Route(Hook, WM_CLOSE);
  EXPECT_EQ(Log, (std::vector<std::string>{"E:16", "B:16"}));
}

TEST(ApplicationMessageHookTest, InstalledOnceKeepingTheEarlierHandler) {
  std::vector<std::string> Log;
  TRecorder Earlier{"E", &Log};
  // Has to come before the installation, which keeps the handler it finds here as Earlier().
  Application().OnMessage = Earlier.Handler();
  THookApplicationMessage& Hook = InstallApplicationMessageHook();
  EXPECT_EQ(ApplicationMessageHook(), &Hook);
  // Installing again by the same steps would make the hook its own earlier handler; the check of
  // Earlier() below would catch that.
  EXPECT_EQ(&InstallApplicationMessageHook(), &Hook);
  EXPECT_EQ(Hook.Earlier(), Earlier.Handler());
  EXPECT_EQ(Application().OnMessage,
            TApplication::TMessageEvent::Of<&THookApplicationMessage::ApplicationMessage>(&Hook));
  TRecorder A{"A", &Log};
  Hook.AddMessageHandler(A.Handler());
  TMsg Msg;
  Msg.message = WM_KEYUP;
  // True here does not mean claimed: neither recorder sets Handled.
  EXPECT_TRUE(Application().Filter(Msg));
  EXPECT_EQ(Log, (std::vector<std::string>{"E:257", "A:257"}));
  // The hook stays installed, while A ends with this test.
  Hook.RemoveMessageHandler(A.Handler());
}

} // namespace
