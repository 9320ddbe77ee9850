#pragma once

#include "engine/snapshot/SnapshotParser.h"
#include "platform/CleanText.h"

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace Quorvel {

// Carries a large answer of the snapshot script out of the page as the bytes of a request
// to a private scheme, which costs the engine about half what handing over a script value
// does and leaves no conversion on the main thread. Each reading posts to an address of its
// own, with a key no page can guess, which takes one answer only and only from its view.
// A page that cannot post answers with the script's value, as before. Long texts of the
// answer go apart, each as a message of the snapshot's world with the answer's address and
// its number, while the script reads on: the engine hands the text over as the UTF-16 units
// it is made of. So do the parts of its element table, each as the JSON text of a request
// read as it comes and joined to those before it aside while the page reads on; the answer's
// own post says how many of each it comes with (the address and ?L or ?L,P), and it has
// arrived once they all have. The answer's post is answered once its long texts have come,
// and a part's once the parts that came are joined, which a page does not learn of
// otherwise: the script ends only when the reading has all it sent.
class TAnswerPost {
public:
  enum class TPart { Answer, LongText, Elements };

  explicit TAnswerPost(WebKitWebView* View);
  ~TAnswerPost();
  TAnswerPost(const TAnswerPost&) = delete;
  TAnswerPost& operator=(const TAnswerPost&) = delete;

  // Where the script posts its answer.
  const std::string& Url() const { return FUrl; }
  bool Arrived() const { return FArrived; }
  // The answer's bytes, owned by the caller from then on (g_free); its length in Length.
  char* Take(std::size_t& Length);
  // The long texts that came, by their numbers, unpaired surrogates made "?".
  std::vector<std::u16string> TakeLongTexts();
  // The clean form of the first long text, the page's own body text where it is long, made
  // while the walk went on.
  std::unique_ptr<TCleanText> TakeFirstClean() { return std::move(FFirstClean); }
  // The parts of the element table that came, read and joined as far as they join, in the
  // order of their numbers.
  std::vector<ElementPartPtr> TakeElementParts();

  // Sets up the scheme in Context: each request finds its reading by the key in its address.
  static void Serve(WebKitWebContext* Context);
  // The body of Request, to be read as the answer or its part Number, when it is one this
  // reading waits for: a POST from its view, the first to that address, before the answer
  // has arrived; null, leaving the request to be refused, otherwise.
  GInputStream* Accept(WebKitURISchemeRequest* Request, TPart Kind, int Number);
  // Whether a message of the views of Manager is taken as long text Number: one from its
  // view's, the first with that number, before the answer has arrived.
  bool AcceptLongText(WebKitUserContentManager* Manager, int Number);
  // The answer's bytes, read, and how many long texts and parts it comes with.
  void Arrive(GByteArray* Bytes, int LongTexts, int ElementParts);
  void ArriveLongText(int Number, std::u16string Text, std::unique_ptr<TCleanText> Clean);
  // Answers the answer's Request once its long texts have all come, or refuses it if the
  // reading ends first.
  void AcknowledgeAnswer(WebKitURISchemeRequest* Request);
  void ArriveElements(int Number, ElementPartPtr Part);
  // Answers a part's Request once the parts that came are joined, so that a script that ends
  // on its posts ends when the reading has them; refuses it if the reading ends first.
  void AcknowledgePart(WebKitURISchemeRequest* Request);
  // The parts joined aside: Joined holds them from the first on, and Left those that did not
  // join, in their order, which ends the joining.
  void ArriveJoined(ElementPartPtr Joined, int JoinedCount, std::vector<ElementPartPtr> Left);

private:
  void CheckArrived();
  bool PartsThere() const;
  void JoinParts();
  WebKitWebView* FView;
  std::string FKey, FUrl;
  bool FAccepted = false;
  bool FAnswerArrived = false;
  int FLongTextCount = 0;
  int FElementPartCount = 0;
  bool FArrived = false;
  GByteArray* FBytes = nullptr;
  WebKitURISchemeRequest* FHeldAnswer = nullptr;
  std::vector<WebKitURISchemeRequest*> FHeldParts;
  std::set<int> FLongAccepted, FElementsAccepted;
  std::map<int, std::u16string> FLongTexts;
  std::unique_ptr<TCleanText> FFirstClean;
  std::map<int, ElementPartPtr> FElementParts;
  // The first FJoinedCount parts, as one; the later ones wait in FElementParts.
  ElementPartPtr FJoinedParts;
  int FJoinedCount = 0;
  bool FJoining = false;
  bool FJoinEnded = false;
};

} // namespace Quorvel
