#pragma once

#include <cstddef>
#include <memory>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace Quorvel {

// Carries a large answer of the snapshot script out of the page as the bytes of a request
// to a private scheme, which costs the engine about half what handing over a script value
// does and leaves no conversion on the main thread. Each reading posts to an address of its
// own, with a key no page can guess, which takes one answer only and only from its view.
// A page that cannot post answers with the script's value, as before.
class TAnswerPost {
public:
  explicit TAnswerPost(WebKitWebView* View);
  ~TAnswerPost();
  TAnswerPost(const TAnswerPost&) = delete;
  TAnswerPost& operator=(const TAnswerPost&) = delete;

  // Where the script posts its answer.
  const std::string& Url() const { return FUrl; }
  bool Arrived() const { return FArrived; }
  // The answer's bytes, owned by the caller from then on (g_free); its length in Length.
  char* Take(std::size_t& Length);

  // Sets up the scheme in Context: each request finds its reading by the key in its address.
  static void Serve(WebKitWebContext* Context);
  // Takes Request's body as the answer when it is the one this reading waits for: a POST
  // from its view, the first; false, leaving the request to be refused, otherwise.
  bool Receive(WebKitURISchemeRequest* Request);

private:
  struct TBody;

  WebKitWebView* FView;
  std::string FKey, FUrl;
  bool FArrived = false;
  std::unique_ptr<TBody> FBody;
};

} // namespace Quorvel
