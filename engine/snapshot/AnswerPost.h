#pragma once

#include <gio/gio.h>

#include <cstddef>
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
  // The body of Request, to be read as the answer, when it is the one this reading waits
  // for: a POST from its view, the first; null, leaving the request to be refused, otherwise.
  GInputStream* Accept(WebKitURISchemeRequest* Request);
  // The answer's bytes, read.
  void Arrive(GByteArray* Bytes);

private:
  WebKitWebView* FView;
  std::string FKey, FUrl;
  bool FAccepted = false;
  bool FArrived = false;
  GByteArray* FBytes = nullptr;
};

} // namespace Quorvel
