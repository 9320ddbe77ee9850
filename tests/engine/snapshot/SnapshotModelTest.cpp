#include "analysis/AnalyzeCommand.h"
#include "analysis/PageReport.h"
#include "analysis/TagTree.h"
#include "browser/DocumentModel.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"
#include "platform/WideString.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace Quorvel;
using testing::HasSubstr;

// The page script as it is sent to the page must stand as the body of a JavaScript function,
// numbers included, as the engine calls it with the answer address.
TEST(PageScriptTest, IsValidJavaScript) {
  gchar* Node = g_find_program_in_path("node");
  const bool HasNode = Node != nullptr;
  g_free(Node);
  if (!HasNode)
    GTEST_SKIP() << "node is not installed";
  const auto File = std::filesystem::temp_directory_path() /
                    ("quorvel-page-script-" + std::to_string(getpid()) + ".js");
  for (const TSnapshotMode Mode : {TSnapshotMode::Json, TSnapshotMode::Count}) {
    std::ofstream(File) << "(async function (answerUrl) {\n" << SnapshotScript(Mode) << "\n})";
    EXPECT_EQ(std::system(("node --check " + File.string()).c_str()), 0);
  }
  std::filesystem::remove(File);
}

TEST(SnapshotModelTest, MalformedAnswersRaiseAndNeverCrash) {
  const char* Cases[] = {
      R"()",
      R"([])",
      R"({"t":[],"d":[],"f":[],"e":[]})",
      R"({"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",5,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,2,0,0],"f":[],"e":[0]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[1]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[32]})",
      R"({"t":["HTML",7],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0]})",
      R"({"t":["HTML",1],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[3,1]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[4]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1],"f":["n",3],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1],"f":["n",0],"e":[]})",
      R"({"t":[5,0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\ud800",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\udc00",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\ud800\u0041",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\q",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\u12g4",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      "{\"t\":[\"A\x01\",0],\"d\":[\"u\",\"\",\"t\",\"m\",\"c\",-1,\"\",0,0,0,0],\"f\":[],\"e\":[]"
      "}",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0.5]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[1e0]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[12345678901234567]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]}x)",
      R"({"t":[],"f":[],"d":["u","","t","m","c",-1,"",0,0,0,0],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[],})",
      R"({"t":[],"d":["u",,"t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[)",
      R"({"t":[],"d":["u","","t)",
      R"({"t":["A",2],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,"x","t"]})",
      R"({"t":["A",2],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,"","t"]})",
      R"({"t":["P",0],"d":["u","","t","m","c",-1,"",0,3,0,0],"f":[],"e":[0,0,3,3]})",
      // Frames whose documents would make the walk of the frames endless or exponential.
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1,"v","","t","m","c",-1,"",0,0,0,1],)"
      R"("f":["a",1],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,2,"v","","t","m","c",-1,"",0,0,0,0],)"
      R"("f":["a",1,"b",1],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1,"v","","t","m","c",-1,"",0,0,1,1,)"
      R"("w","","t","m","c",-1,"",0,0,0,0],"f":["a",2,"b",1],"e":[]})",
  };
  for (const char* Json : Cases)
    EXPECT_THROW(BuildDocumentSnapshot(Json, 0, {}), EOleError) << Json;
}

TEST(SnapshotModelTest, StringsAreDecodedToUtf16) {
  const DispatchPtr Doc = BuildDocumentSnapshot(
      "{\"t\":[],\"d\":[\"u\",\"\",\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00 "
      "\xc3\xa9\xf0\x9f\x98\x80\xe8\xa6\x8b \xff\xc3 \xed\xa0\x80 \xe0\x80\x80 "
      "\xe8\xa6\",\"m\",\"c\","
      "-1,\"\",0,0,0,0],"
      "\"f\":[],\"e\":[]}",
      1, {});
  EXPECT_EQ(ReadText(Doc, u"title"),
            u"\"\\/\b\f\n\r\t\u00e9\U0001F600 \u00e9\U0001F600\u898b ?? ??? ??? ??");
}

// A page and its frame's document, each with a body whose text is the long text of Units.
std::string LongTextAnswer(const std::string& PageUnits, const std::string& FrameUnits) {
  return R"({"t":["BODY",0],"d":["u","","t","m","c",0,)" + PageUnits +
         R"(,0,1,0,1,"v","","题","m","c",1,)" + FrameUnits + R"(,1,1,0,0],"f":["f",1],"e":[0,0]})";
}

std::u16string BodyText(const DispatchPtr& Document) {
  return ReadText(ReadObject(Document, u"body"), u"innerText");
}

// The long texts are the body texts as they stand, control characters too, each where its
// document names its length.
TEST(SnapshotModelTest, LongBodyTextsComeApart) {
  const DispatchPtr Doc =
      BuildDocumentSnapshot(LongTextAnswer("4", "3"), 1, {}, 0, {u"a\tb\n", u"\U0001F600x"});
  EXPECT_EQ(BodyText(Doc), u"a\tb\n");
  const DispatchPtr Frame = ReadObject(Item(ReadObject(Doc, u"frames"), 0), u"document");
  EXPECT_EQ(BodyText(Frame), u"\U0001F600x");
  EXPECT_EQ(ReadText(Frame, u"title"), u"题");
  EXPECT_EQ(ReadText(Doc, u"URL"), u"u");
}

// The clean form that came with the first long text is its body's to give, once: a later
// reader cleans the text anew, as does the reader of another body, and the text stays.
TEST(SnapshotModelTest, TheFirstLongTextsCleanFormIsGivenOnce) {
  const DispatchPtr Doc =
      BuildDocumentSnapshot(LongTextAnswer("4", "4"), 1, {}, 0, {u"a\tb\n", u"\U0001F600 x"}, {},
                            std::make_unique<TCleanText>(TCleanText{u"made", "made"}));
  const DispatchPtr Frame = ReadObject(Item(ReadObject(Doc, u"frames"), 0), u"document");
  EXPECT_EQ(GetCleanBodyText(Frame).Utf8, "\U0001F600x");
  EXPECT_EQ(GetCleanBodyText(Doc).Utf8, "made");
  const TCleanText Anew = GetCleanBodyText(Doc);
  EXPECT_EQ(Anew.Units, u"ab");
  EXPECT_EQ(Anew.Utf8, "ab");
  EXPECT_EQ(BodyText(Doc), u"a\tb\n");
}

TEST(SnapshotModelTest, LongTextsThatDoNotMatchRaise) {
  const struct {
    const char* PageUnits;
    const char* FrameUnits;
    std::vector<std::u16string> Texts;
  } Cases[] = {
      {"3", "3", {u"abc", u"ab"}},    // a length that is not its text's
      {"2", "3", {u"abc", u"ab"}},    // the texts in another order
      {"3", "\"\"", {u"abc", u"ab"}}, // a text nobody names
      {"3", "2", {u"abc"}},           // a length with no text
      {"-1", "2", {u"", u"ab"}},      // a negative length
      {"\"\"", "\"\"", {u"abc"}},
  };
  for (const auto& Case : Cases)
    EXPECT_THROW(BuildDocumentSnapshot(LongTextAnswer(Case.PageUnits, Case.FrameUnits), 0, {}, 0,
                                       Case.Texts),
                 EOleError)
        << Case.PageUnits << " " << Case.FrameUnits;
}

// Each thread that reads a snapshot counts its shares apart; whatever one thread holds keeps
// the snapshot alive once every other has let go, and a snapshot made later at the same place
// is a snapshot of its own.
TEST(SnapshotModelTest, ObjectsKeepTheirSnapshotOnEveryThread) {
  const auto Answer = [](const char* Text) {
    return std::string(R"({"t":["BODY",0,"B",1],"d":["u","","t","m","c",0,")") + Text +
           R"(",0,2,0,0],"f":[],"e":[0,32,")" + Text + R"("]})";
  };
  for (const char* Text : {"一", "二", "三"}) {
    DispatchPtr Doc = BuildDocumentSnapshot(Answer(Text), 1, {});
    DispatchPtr Bold;
    std::thread Reader([&] { Bold = Item(ReadObject(ReadObject(Doc, u"body"), u"children"), 0); });
    const DispatchPtr Body = ReadObject(Doc, u"body");
    Reader.join();
    Doc = nullptr;
    EXPECT_EQ(ReadText(Body, u"innerText"), Utf8ToUtf16(Text));
    const DispatchPtr Children = ReadObject(Body, u"children");
    EXPECT_EQ(ReadText(Item(Children, 0), u"innerText"), Utf8ToUtf16(Text));
    EXPECT_EQ(ReadText(Bold, u"innerText"), Utf8ToUtf16(Text));
  }
}

TEST(SnapshotModelTest, FailedReadsRaiseTheirText) {
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["a",2],"d":["u","u/",{"x":"TypeError: no title"},"m","c",{"x":"E: body"},"",0,1,0,1],)"
      R"("f":[{"x":"SecurityError: name"},{"x":"SecurityError: document"}],)"
      R"("e":[28,"n","i","c",{"x":"TypeError: href"},"t"]})",
      std::nullopt, "gone");
  const auto Raises = [](const auto& Read, const std::string& Text) {
    try {
      Read();
      ADD_FAILURE() << "no error for " << Text;
    } catch (const EOleError& E) {
      EXPECT_THAT(E.what(), HasSubstr(Text));
    }
  };
  Raises([&] { ReadText(Doc, u"title"); }, "TypeError: no title");
  Raises([&] { ReadMember(Doc, u"body"); }, "E: body");
  Raises([&] { ReadText(Doc, u"FileSize"); }, "gone");
  const DispatchPtr Frame = Item(ReadObject(Doc, u"frames"), 0);
  Raises([&] { ReadText(Frame, u"name"); }, "SecurityError: name");
  Raises([&] { ReadMember(Frame, u"document"); }, "SecurityError: document");
  const DispatchPtr A = Item(Tags(ReadObject(Doc, u"all"), u"A"), 0);
  Raises([&] { ReadText(A, u"href"); }, "TypeError: href");
  EXPECT_EQ(ReadText(A, u"innerText"), u"t");
  EXPECT_EQ(ReadText(Doc, u"URL"), u"u");
}

TEST(SnapshotModelTest, LinkAddressesAreRebuiltFromTheirMarkers) {
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["A",2],"d":["http://h/d/p.html?q#top","http://h/d/","t","m","c",-1,"",0,4,0,0],)"
      R"("f":[],"e":[0,"+x.html","a",0,"=+raw","b",1,"=http://o/","c",1,"#frag","d"]})",
      1, {});
  const DispatchPtr Links = Tags(ReadObject(Doc, u"all"), u"a");
  EXPECT_EQ(ReadText(Item(Links, 0), u"href"), u"http://h/d/x.html");
  EXPECT_EQ(ReadText(Item(Links, 1), u"href"), u"+raw");
  EXPECT_EQ(ReadText(Item(Links, 2), u"href"), u"http://o/");
  EXPECT_EQ(ReadText(Item(Links, 3), u"href"), u"http://h/d/p.html?q#frag");
}

TEST(SnapshotModelTest, ElementsFindTheirParentsFromTheirPlaces) {
  // html > (head, body > (div > (p > b > i), span)), then a frame document's own html.
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["HTML",0,"HEAD",0,"BODY",0,"DIV",0,"P",0,"B",0,"I",0,"SPAN",0],)"
      R"("d":["u","","t","m","c",2,"",0,8,0,0,"v","","t","m","c",-1,"",8,1,0,0],"f":[],)"
      R"("e":[0,32,65,96,128,160,192,227,4,0]})",
      1, {});
  TOutlineTree Tree;
  BuildTagTree(Doc, Tree);
  EXPECT_EQ(Tree.Lines(),
            (std::vector<std::string>{"<DIV>", "\t<P>", "\t\t<B>", "\t\t\t<I>", "<SPAN>"}));
}

// The element table may come in parts before the answer, each with the tag table so far and
// whole elements, cut anywhere between them, a document's end included; the answer's own
// table holds the rest. A part is read once and may serve again. Parts joined as they come,
// as far as they join, read as the parts one after the other, failures and all; the joined
// table becomes the snapshot's own.
TEST(SnapshotModelTest, AnElementTableInPartsIsReadAsOneTable) {
  const std::string Tags = R"(["HTML",0,"HEAD",0,"BODY",0,"DIV",0,"P",0,"B",0,"I",0,"SPAN",0])";
  const auto Answer = [&](const std::string& Rest) {
    return R"({"t":)" + Tags +
           R"(,"d":["u","","t","m","c",2,"",0,8,0,0,"v","","t","m","c",-1,"",8,1,0,0],"f":[],)"
           R"("e":)" +
           Rest + "}";
  };
  const auto Parts = [](const std::vector<std::string>& Texts) {
    std::vector<ElementPartPtr> Read;
    for (const std::string& Text : Texts)
      Read.push_back(ReadElementPart(Text));
    return Read;
  };
  const auto Joined = [](std::vector<ElementPartPtr> Read) {
    ElementPartPtr First;
    auto Left = Read.begin();
    while (Left != Read.end() && JoinElementPart(First, *Left))
      ++Left;
    std::vector<ElementPartPtr> Rest(std::make_move_iterator(Left),
                                     std::make_move_iterator(Read.end()));
    if (First)
      Rest.insert(Rest.begin(), std::move(First));
    return Rest;
  };
  const auto Part = [&](const std::string& Elements, const std::string& PartTags = "") {
    return R"({"t":)" + (PartTags.empty() ? Tags : PartTags) + R"(,"e":)" + Elements + "}";
  };
  const std::vector<std::string> Lines = {"<DIV>", "\t<P>", "\t\t<B>", "\t\t\t<I>", "<SPAN>"};
  const struct {
    std::vector<std::string> Parts;
    const char* Rest;
  } Cases[] = {
      {{Part("[0,32,65,96]")}, "[128,160,192,227,4,0]"},
      {{Part("[0]", R"(["HTML",0])"), Part("[32,65,96,128,160,192,227,4]")}, "[0]"},
      {{Part("[0,32,65,96,128,160,192,227,4,0]")}, "[]"},
      {{Part("[]"), Part("[0,32]"), Part("[]"), Part("[65,96,128,160,192]"), Part("[227,4]"),
        Part("[0]")},
       "[]"},
  };
  for (const auto& Case : Cases) {
    const std::vector<ElementPartPtr> Read = Parts(Case.Parts);
    for (int Build = 0; Build < 2; ++Build) {
      const DispatchPtr Doc = BuildDocumentSnapshot(Answer(Case.Rest), 1, {}, 0, {}, Read);
      TOutlineTree Tree;
      BuildTagTree(Doc, Tree);
      EXPECT_EQ(Tree.Lines(), Lines) << Case.Rest;
      EXPECT_EQ(ReadLength(ReadObject(Doc, u"all")), 8) << Case.Rest;
    }
    const DispatchPtr Doc =
        BuildDocumentSnapshot(Answer(Case.Rest), 1, {}, 0, {}, Joined(Parts(Case.Parts)));
    TOutlineTree Tree;
    BuildTagTree(Doc, Tree);
    EXPECT_EQ(Tree.Lines(), Lines) << Case.Rest;
    EXPECT_EQ(ReadText(Item(ReadObject(Doc, u"all"), 7), u"tagName"), u"SPAN") << Case.Rest;
  }
  const std::vector<std::string> Malformed[] = {
      {Part("[0,32,65,96,128,160,192,227]"), Part("[4]")},
      {Part("[0,32,65,96,128,160,192,227")},
      {Part("[0,32]", R"(["HTML",0])")},
      {Part("[0]", R"(["HTML",1])")},
      {Part("[0]", R"(["HTML",0,"HEAD",0,"BODY",0,"DIV",0,"P",0,"B",0,"I",0,"SPAN",0,"X",0])")},
      {"[0]"},
      {Part("[0]") + "x"},
      {""},
      {Part("[0,32]"), Part("[65]", R"(["HTML",0,"HEAD",1])"), Part("[96,128,160,192,227,4]")},
      {Part("[0]", R"(["HTML",0])"), Part(R"([32,"h"])", R"(["HTML",0,"HEAD",1])")},
      {Part("[0,32]"), Part("[65"), Part("[96,128,160,192,227,4]", R"(["X",0])")},
  };
  const auto Failure = [&](std::vector<ElementPartPtr> Read) {
    try {
      BuildDocumentSnapshot(Answer("[0]"), 1, {}, 0, {}, std::move(Read));
    } catch (const EOleError& E) {
      return std::string(E.what());
    }
    return std::string("none");
  };
  for (const auto& Texts : Malformed) {
    const std::string Unjoined = Failure(Parts(Texts));
    EXPECT_NE(Unjoined, "none") << Texts.front();
    EXPECT_EQ(Failure(Joined(Parts(Texts))), Unjoined) << Texts.front();
  }
}

// The same document read only through late-bound members, as one that may not be read from
// several threads: every object it hands out is wrapped too, knowing only its place.
class TNotFixed : public IDispatch, public IPlacedObject {
public:
  explicit TNotFixed(DispatchPtr Object) : FObject(std::move(Object)) {}
  Variant GetProperty(std::u16string_view Name) override {
    return Wrapped(FObject->GetProperty(Name));
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override {
    return Wrapped(FObject->CallMethod(Name, Args));
  }
  std::uint32_t PlaceEntry() const override {
    const auto* P = dynamic_cast<const IPlacedObject*>(FObject.get());
    return P != nullptr ? P->PlaceEntry() : NoEntry;
  }
  std::shared_ptr<const IPlaceTable> PlaceTable() const override {
    const auto* P = dynamic_cast<const IPlacedObject*>(FObject.get());
    return P != nullptr ? P->PlaceTable() : nullptr;
  }

private:
  static Variant Wrapped(Variant Value) {
    if (Value.VarType() != VT_DISPATCH)
      return Value;
    return DispatchPtr(std::make_shared<TNotFixed>(std::move(Value).AsDispatch()));
  }
  DispatchPtr FObject;
};

// A large snapshot's tree is built in parts at once, below the lone elements that wrap the
// rest; it has the nodes and places of one walk, FRAME elements left out with all below.
TEST(SnapshotModelTest, ALargeTreeBuiltInPartsIsTheTreeOfOneWalk) {
  // body > div > div > 4,999 sections: an h1 holding a p, every 7th a FRAME holding a p. After
  // the first, a section closes the two elements of the one before.
  std::string Elements = "0,32,32";
  for (int I = 0; I < 4999; ++I) {
    const int Up = I == 0 ? 0 : 2;
    Elements += I % 7 == 3
                    ? "," + std::to_string(96 + Up) + ",128"
                    : "," + std::to_string(64 + Up) + ",\"" + std::to_string(I) + "\",144,\"c\"";
  }
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["BODY",0,"DIV",0,"H1",1,"FRAME",0,"P",0],"d":["u","","t","m","c",0,"",0,)" +
          std::to_string(3 + 2 * 4999) + R"(,0,0],"f":[],"e":[)" + Elements + "]}",
      1, {});
  TOutlineTree Tree;
  TTagPlaces Places;
  BuildTagTree(Doc, Tree, &Places);
  TTagOutline Walk;
  std::vector<std::uint32_t> Entries;
  AddElementNodes(0, Walk,
                  ReadObject(ReadObject(std::make_shared<TNotFixed>(Doc), u"body"), u"children"),
                  &Entries);
  std::vector<std::string> WalkLines;
  for (const TOutlineLine& Line : Walk)
    WalkLines.push_back(std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text);
  EXPECT_EQ(Tree.Lines(), WalkLines);
  EXPECT_EQ(Places.Entries, Entries);
  EXPECT_EQ(WalkLines.size(), 2 + 2 * (4999 - 714) + 0u);
  EXPECT_EQ(WalkLines[2], "\t\t<H1>");
  EXPECT_EQ(WalkLines[3], "\t\t\t<P>class=c");
}

std::vector<std::string> TreeOf(const DispatchPtr& Document) {
  TOutlineTree Tree;
  BuildTagTree(Document, Tree);
  return Tree.Lines();
}

std::string TreeFailureOf(const DispatchPtr& Document) {
  try {
    TreeOf(Document);
  } catch (const EOleError& E) {
    return E.what();
  }
  return "no failure";
}

// A snapshot's tree reads its elements from the element table; each node is the one that
// their late-bound reads give, failing attribute reads and what lies below a FRAME left out.
TEST(SnapshotModelTest, TheTreeOfTheElementTableIsTheTreeOfLateBoundReads) {
  const DispatchPtr Doc =
      BuildDocumentSnapshot(R"({"t":["BODY",0,"DIV",0," FRAME ",0,"P",0,"X\nY",0],)"
                            R"("d":["u","","t","m","c",0,"",0,7,0,0],"f":[],"e":[0,)"
                            R"(60,"n",{"x":"E: id"},"c\r\nd",116,{"x":"E: name"},{"x":"E: class"},)"
                            R"(66,104,"pid",158,"n2","i","k",33]})",
                            1, {});
  TOutlineTree Tree;
  TTagPlaces Places;
  BuildTagTree(Doc, Tree, &Places);
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"<DIV>name=n:class=c d", "\t<P>",
                                                    "<X Y>name=n2:id=i:class=k", "<DIV>"}));
  EXPECT_EQ(Places.Entries, (std::vector<std::uint32_t>{1, 2, 5, 6}));
  TOutlineTree LateTree;
  TTagPlaces LatePlaces;
  BuildTagTree(std::make_shared<TNotFixed>(Doc), LateTree, &LatePlaces);
  EXPECT_EQ(LateTree.Lines(), Tree.Lines());
  EXPECT_EQ(LatePlaces.Entries, Places.Entries);
}

// The large documents of a page's frames have their element nodes built aside, as many at
// once as the machine has threads for; the tree is the tree of one walk, and of failures the
// first a walk meets is raised.
TEST(SnapshotModelTest, LargeFrameDocumentsBuiltAsideGiveTheTreeOfOneWalk) {
  // Each frame document is a body holding Paragraphs p elements, every third with an id; its
  // body text fails where Body is an error.
  struct TFrameDocument {
    int Paragraphs;
    std::string Body;
    int FrameFirst, FrameCount;
  };
  const auto Answer = [](const std::vector<TFrameDocument>& Frames, int PageFrames,
                         const std::string& F) {
    std::string D = R"("u","","t","m","c",-1,"",0,0,0,)" + std::to_string(PageFrames);
    std::string E;
    int First = 0;
    for (std::size_t I = 0; I < Frames.size(); ++I) {
      const TFrameDocument& Frame = Frames[I];
      D += ",\"v" + std::to_string(I) + R"(","","t","m","c",)" +
           (Frame.Body.empty() ? std::to_string(First) : Frame.Body) + R"(,"",)" +
           std::to_string(First) + "," + std::to_string(1 + Frame.Paragraphs) + "," +
           std::to_string(Frame.FrameFirst) + "," + std::to_string(Frame.FrameCount);
      E += std::string(E.empty() ? "" : ",") + "0";
      for (int P = 0; P < Frame.Paragraphs; ++P)
        E += P % 3 ? std::string(P ? ",33" : ",32")
                   : std::string(P ? ",41" : ",40") + ",\"p" + std::to_string(P) + "\"";
      First += 1 + Frame.Paragraphs;
    }
    return R"({"t":["BODY",0,"P",0],"d":[)" + D + R"(],"f":[)" + F + R"(],"e":[)" + E + "]}";
  };
  // The page's four frames hold a large document, a small one, one whose own frame holds a
  // large one, and another large one.
  const std::vector<TFrameDocument> Documents = {
      {6000, "", 0, 0}, {10, "", 0, 0}, {0, "", 4, 1}, {4500, "", 0, 0}, {3000, "", 0, 0}};
  const std::string Frames = R"("a",1,"b",2,"c",3,"d",5,"e",4)";
  const DispatchPtr Doc = BuildDocumentSnapshot(Answer(Documents, 4, Frames), 1, {});
  const std::vector<std::string> Lines = TreeOf(Doc);
  EXPECT_EQ(Lines, TreeOf(std::make_shared<TNotFixed>(Doc)));
  EXPECT_EQ(Lines.size(), 5 + 6000 + 10 + 4500 + 3000 + 0u);
  EXPECT_EQ(Lines[0], "<FRAME>name=a");
  EXPECT_EQ(Lines[1], "\t<P>id=p0");
  EXPECT_EQ(Lines[6001], "<FRAME>name=b");
  EXPECT_EQ(Lines.back(), "\t<P>");
  // The first document's body fails on its thread, before the last frame's document fails
  // in the walk.
  const DispatchPtr Failing =
      BuildDocumentSnapshot(Answer({{3000, R"({"x":"Error: no body"})", 0, 0}, {2000, "", 0, 0}}, 3,
                                   R"("a",1,"b",2,"c",{"x":"SecurityError: c"})"),
                            1, {});
  EXPECT_THAT(TreeFailureOf(Failing), HasSubstr("Error: no body"));
  EXPECT_EQ(TreeFailureOf(Failing), TreeFailureOf(std::make_shared<TNotFixed>(Failing)));
}

// A large snapshot's report reads its sections at once, and the elements of a large section
// in parts; it has the lines of one walk, a section that ends at a failing read included.
TEST(SnapshotModelTest, ALargeReportReadInSectionsIsTheReportOfOneWalk) {
  // body > 3,000 times a link, a b, an h2 and an img; the 1,000th link's text fails, in the
  // first half of the links, so that the parts after it are left out, and the 2,501st b's.
  constexpr int Sections = 3000;
  std::string Elements = "0";
  for (int I = 0; I < Sections; ++I) {
    const std::string N = std::to_string(I);
    const std::string Text = I == 999 ? R"({"x":"Error: boom"})" : "\"リンク" + N + "\"";
    Elements += "," + std::to_string(I == 0 ? 32 : 33) + ",\"=http://x/" + N + "\"," + Text +
                ",65," + (I == 2500 ? R"({"x":"Error: bold"})" : "\"太字" + N + "\"") +
                ",97,\" 見出し" + N + " \",129,\"画像" + N + "\"";
  }
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["BODY",0,"A",2,"B",1,"H2",1,"IMG",3],"d":["u","","t","m","c",0,"本文",0,)" +
          std::to_string(1 + 4 * Sections) + R"(,0,0],"f":[],"e":[)" + Elements + "]}",
      1, {});
  const TCleanText Clean = GetCleanBodyText(Doc);
  TStringList Aside, OneWalk;
  WritePageReport(Doc, Clean, Aside);
  WritePageReport(std::make_shared<TNotFixed>(Doc), Clean, OneWalk);
  EXPECT_EQ(Aside.Lines, OneWalk.Lines);
  // The header's 13 lines; the links' header, 999 links, the 1,000th's address and the end;
  // img and h2 with their elements, b with its first 2,500 and no end, and six empty tag
  // sections.
  EXPECT_EQ(Aside.Lines.size(),
            13 + 1 + 2 * 999 + 1 + 1 + (2 + Sections) * 2 + 1 + 2500 + 2 * 6 + 0u);
  EXPECT_THAT(Aside.Lines, testing::Contains("見出し2999"));
  EXPECT_THAT(Aside.Lines, testing::Not(testing::Contains("http://x/1000")));
}

// A snapshot's tree and report are built at once; the widgets still take them in the order
// of the steps, whichever finished first.
TEST(SnapshotModelTest, AnAnalysisKeepsTheOrderOfItsFailures) {
  struct TCase {
    const char* Title;
    const char* BodyText;
    const char* Frames;
    std::vector<std::string> Tree, Report;
  };
  const std::vector<std::string> Before = {"before"};
  const TCase Cases[] = {
      {R"({"x":"TypeError: no title"})", R"("本文")", "0],\"f\":[", {"<H1>"}, {"URL:u"}},
      {R"("t")", R"({"x":"TypeError: no text"})", "0],\"f\":[", Before, Before},
      {R"("t")", R"("本文")", R"(1],"f":["n",{"x":"SecurityError: frame"})", Before, Before},
  };
  for (const TCase& C : Cases) {
    const std::string Json = std::string(R"({"t":["HTML",0,"BODY",0,"H1",1],"d":["u","",)") +
                             C.Title + R"(,"m","c",1,)" + C.BodyText + ",0,3,0," + C.Frames +
                             R"(],"e":[0,32,64,"題"]})";
    TOutlineTree Tree;
    Tree.LoadFromOutline({{0, "before"}});
    TStringList Report;
    Report.Add("before");
    EXPECT_THROW(RunAnalysis(BuildDocumentSnapshot(Json, 1, {}), Tree, Report), EOleError) << Json;
    EXPECT_EQ(Tree.Lines(), C.Tree) << Json;
    EXPECT_EQ(Report.Lines, C.Report) << Json;
  }
}

} // namespace
