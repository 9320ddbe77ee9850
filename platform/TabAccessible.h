#pragma once

#include <atk/atk.h>
#include <gtk/gtk.h>

namespace Quorvel {

class TPageControl;
class TTabSheet;

// The tab strip of a page control as assistive technologies see it: a page-tab list with
// one page tab per page, named by its caption, selected while its page is active, and
// activated by its one action ("click") or by selecting it in the list.
// A new accessible object for Strip, the tab strip drawn by Owner.
AtkObject* NewTabListAccessible(GtkWidget* Strip, TPageControl& Owner);
// The page tab of Sheet, made on first use; it lives as long as the sheet.
AtkObject* TabAccessibleOf(TTabSheet& Sheet, AtkObject* List);
// Tells the list's listeners what changed.
void TabAdded(AtkObject* List, TTabSheet& Sheet, int Index);
void TabRemoved(AtkObject* List, TTabSheet& Sheet, int Index);
void TabSelected(AtkObject* List, TTabSheet* Old, TTabSheet* New);
void TabRenamed(TTabSheet& Sheet);

} // namespace Quorvel
