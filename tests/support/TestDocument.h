#pragma once

#include "platform/Dispatch.h"
#include "platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QuorvelTest {

// An in-memory document that answers the late-bound reads of a browser document: the
// document (URL, title, LastModified, Cookie, FileSize, body, all, frames), collections
// (length, item; `all` also tags), elements (tagName, children and their attributes) and
// frame windows (name, id, className where set, document). Every object lives in one
// arena owned by the document and is named by its index, so a document of any depth is
// built and destroyed without recursion. Any single read can be made to fail.
class TTestDocument {
public:
  using TId = std::size_t;
  using TMembers = std::initializer_list<std::pair<std::u16string_view, Quorvel::Variant>>;

  // A top document holding HTML with HEAD and BODY.
  TTestDocument();

  TId Document() const { return FTop; }
  TId Head(TId Document) const;
  TId Body(TId Document) const;
  TId Head() const { return Head(FTop); }
  TId Body() const { return Body(FTop); }

  // Appends an element as the last child of Parent (an element).
  TId Add(TId Parent, std::u16string_view TagName, TMembers Members = {});
  // Sets a member of any object, replacing one of the same name; it takes the place of a
  // computed member of that name (body, children, ...).
  void Set(TId Object, std::u16string_view Name, Quorvel::Variant Value);
  // Appends a frame window to the frames of Document; it holds a new document of its own.
  TId AddFrame(TId Document, TMembers Members = {});
  TId FrameDocument(TId Frame) const;

  // The collections, as the reads hand them out, so that their reads can fail.
  TId All(TId Document);
  TId Tags(TId Document, std::u16string_view TagName);
  TId Children(TId Element);
  TId Frames(TId Document) const;
  // The N-th element (from 0) of that tag name in document order.
  TId Nth(TId Document, std::u16string_view TagName, std::size_t N) const;

  // Makes every read of Member on Object fail; for `item`, only at Index when one is given.
  void Fail(TId Object, std::u16string_view Member,
            Quorvel::HRESULT Status = Quorvel::E_ACCESSDENIED);
  void FailItem(TId Collection, std::int32_t Index,
                Quorvel::HRESULT Status = Quorvel::E_ACCESSDENIED);

  Quorvel::DispatchPtr Dispatch(TId Object) const;
  Quorvel::DispatchPtr Dispatch() const { return Dispatch(FTop); }

  // Every read from now on is recorded as "<object>.<member>", items as "<object>.item(<i>)".
  void RecordReads();
  const std::vector<std::string>& Reads() const;

  struct TArena;

private:
  std::shared_ptr<TArena> FArena;
  TId FTop;
};

} // namespace QuorvelTest
