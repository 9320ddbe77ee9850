// The engine outlines an element of a document it read: the outline lies exactly on the
// element, also in a frame, and goes with a navigation or the next reading; a place of a page
// that is gone, or of an element that is gone, draws nothing.
#include "browser/DocumentModel.h"
#include "engine/snapshot/ScriptRunner.h"
#include "tests/engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;

class ElementOutlineTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    Load("/outline.html");
  }

  DispatchPtr Snapshot() { return Engine->GetProperty(u"document").AsDispatch(); }

  static TElementPlace PlaceOf(const DispatchPtr& Object) {
    const auto* Placed = dynamic_cast<const IPlacedObject*>(Object.get());
    EXPECT_NE(Placed, nullptr);
    const std::optional<TElementPlace> Place = Placed->PlaceTable()->PlaceOf(Placed->PlaceEntry());
    EXPECT_TRUE(Place.has_value());
    return Place.value_or(TElementPlace{});
  }

  // The body's child of that index in the document.
  static DispatchPtr BodyChild(const DispatchPtr& Document, int Index) {
    return Item(ReadObject(ReadObject(Document, u"body"), u"children"), Index);
  }

  // Whether the engine drew the outline, once it answers.
  std::optional<bool> Show(const TElementPlace& Place, const std::u16string& Label = u"<DIV>") {
    std::optional<bool> Shown;
    EXPECT_EQ(Engine->ShowElement(&Place, Label, [&](bool S) { Shown = S; }), S_OK);
    WaitFor([&] { return Shown.has_value(); }, 10);
    return Shown;
  }

  // The rectangles of the outline's box and of the element the expression gives, in the
  // viewport of the element's document, as "left top width height" each.
  std::string Boxes(const std::string& Element) const {
    return Eval("(() => { const r = (e) => { const b = e.getBoundingClientRect(); return "
                "[b.left, b.top, b.width, b.height].map(Math.round).join(' '); }; "
                "return r(quorvelOutline.box) + ' | ' + r(" +
                    Element + "); })()",
                SnapshotWorld);
  }

  std::string OutlineHosts() const {
    return Eval("String(document.querySelectorAll('quorvel-outline').length)");
  }
};

TEST_F(ElementOutlineTest, TheOutlineLiesOnTheElementScrolledIntoViewAndLabelled) {
  const DispatchPtr Document = Snapshot();
  const TElementPlace Far = PlaceOf(BodyChild(Document, 3));
  EXPECT_EQ(Far.TagName, u"DIV");
  EXPECT_TRUE(Far.Frames.empty());
  EXPECT_EQ(Far.Path, (std::vector<std::uint32_t>{0, 1, 3}));
  ASSERT_EQ(Show(Far, u"<DIV>id=far:class=box"), true);
  const std::string Result = Boxes("document.getElementById('far')");
  const std::string Box = Result.substr(0, Result.find(" | "));
  EXPECT_EQ(Result, Box + " | " + Box);
  EXPECT_EQ(Eval("(() => { const b = document.getElementById('far').getBoundingClientRect(); "
                 "return String(b.top >= 0 && b.bottom <= innerHeight); })()"),
            "true");
  EXPECT_EQ(Eval("quorvelOutline.label.textContent", SnapshotWorld), "<DIV>id=far:class=box");
  // The page's own scripts see a host element and nothing of the outline's handle or content.
  EXPECT_EQ(Eval("typeof window.quorvelOutline + ' ' + "
                 "document.querySelector('quorvel-outline').shadowRoot"),
            "undefined null");

  ASSERT_EQ(Show(PlaceOf(BodyChild(Document, 1))), true);
  EXPECT_EQ(OutlineHosts(), "1");
  const std::string Near = Boxes("document.getElementById('near')");
  EXPECT_EQ(Near.substr(0, Near.find(" | ")), Near.substr(Near.find(" | ") + 3));
}

TEST_F(ElementOutlineTest, AnElementOfASameSiteFrameIsOutlinedInItsFrame) {
  const DispatchPtr Document = Snapshot();
  const DispatchPtr Frame = Item(ReadObject(Document, u"frames"), 0);
  const TElementPlace Para = PlaceOf(BodyChild(ReadObject(Frame, u"document"), 0));
  EXPECT_EQ(Para.Frames, (std::vector<std::uint32_t>{0}));
  ASSERT_EQ(Show(Para, u"<P>id=para"), true);
  const std::string Result = Boxes("frames[0].document.getElementById('para')");
  EXPECT_EQ(Result.substr(0, Result.find(" | ")), Result.substr(Result.find(" | ") + 3));
  EXPECT_EQ(Eval("String(frames[0].document.querySelectorAll('quorvel-outline').length)"), "1");

  // The frame node names the frame's element in the page.
  ASSERT_EQ(Show(PlaceOf(Frame), u"<FRAME>"), true);
  const std::string FrameBoxes = Boxes("document.getElementById('inner')");
  EXPECT_EQ(FrameBoxes.substr(0, FrameBoxes.find(" | ")),
            FrameBoxes.substr(FrameBoxes.find(" | ") + 3));
  EXPECT_EQ(Eval("String(frames[0].document.querySelectorAll('quorvel-outline').length)"), "0");
}

TEST_F(ElementOutlineTest, NavigationAndTheNextReadingRemoveTheOutline) {
  TElementPlace Near = PlaceOf(BodyChild(Snapshot(), 1));
  ASSERT_EQ(Show(Near), true);
  ASSERT_EQ(OutlineHosts(), "1");
  Snapshot();
  EXPECT_EQ(OutlineHosts(), "0");
  EXPECT_EQ(Show(Near), false) << "a place of an earlier reading";

  Near = PlaceOf(BodyChild(Snapshot(), 1));
  ASSERT_EQ(Show(Near), true);
  Load("/b.html");
  EXPECT_EQ(OutlineHosts(), "0");
  EXPECT_EQ(Show(Near), false) << "a place of the page left";
  Engine->GoBack();
  WaitIdle();
  ASSERT_EQ(Title(), "Outline");
  EXPECT_EQ(OutlineHosts(), "0");
}

TEST_F(ElementOutlineTest, AnElementGoneOrChangedDrawsNothing) {
  const DispatchPtr Document = Snapshot();
  const TElementPlace Far = PlaceOf(BodyChild(Document, 3));
  const TElementPlace Heading = PlaceOf(BodyChild(Document, 0));
  ASSERT_EQ(Show(Far), true);
  Eval("document.getElementById('far').remove(); document.getElementById('top').outerHTML = "
       "'<h2>now</h2>'; 'done'");
  EXPECT_EQ(Show(Far), false);
  EXPECT_EQ(Show(Heading), false);
  EXPECT_EQ(OutlineHosts(), "0");
}

} // namespace
