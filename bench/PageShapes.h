#pragma once

#include <string>
#include <vector>

namespace Quorvel::Bench {

// A kind of page the benchmarks generate, and the page of about Elements elements in it.
struct TPageShape {
  const char* Name;
  std::string (*Generate)(int Elements);
};

// Sections of a heading, a paragraph with bold text and a link, a short list and an image.
std::string MixedPage(int Elements);
// Long paragraphs with a little bold and italic text: much text to few elements.
std::string TextHeavyPage(int Elements);
// Lists of links to the page itself, its folder and other sites, each with a caption.
std::string LinkHeavyPage(int Elements);
// Chains of nested blocks 200 levels deep.
std::string DeepPage(int Elements);
// Every element a child of the body.
std::string WidePage(int Elements);
// Four frames (srcdoc), each holding a quarter of a mixed page.
std::string FramesPage(int Elements);

const std::vector<TPageShape>& PageShapes();

// A page whose body text is about Bytes bytes long, in paragraphs of a few hundred.
std::string LargeTextPage(std::size_t Bytes);

} // namespace Quorvel::Bench
