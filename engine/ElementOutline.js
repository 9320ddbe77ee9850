// The outline of a tag tree's element in the page. It runs in the snapshot's isolated world,
// called with a command: "mark" stamps the page and each same-site frame window with the mark
// of the reading about to be taken; "show" outlines the element at a place of that reading
// and scrolls it into view; "clear" removes the outline. Every command but a "show" that
// draws removes the outline drawn before. The stamps and the outline's handle live on the
// isolated world's window objects, so that a document replaced since the reading lacks them,
// and page scripts see neither. The outline is an element of the page, a closed shadow root in
// a host styled inline with !important, so page scripts and style sheets cannot look into it
// or restyle it. Answers true when the element was outlined.
(function (command, mark, frames, path, tag, label) {
  'use strict';
  const stamp = 'quorvelReading', handle = 'quorvelOutline';
  const old = window[handle];
  const removeOld = () => {
    window[handle] = null;
    if (old) {
      try {
        old.host.remove();
      } catch (e) {
      }
    }
    return false;
  };
  if (command === 'mark') {
    removeOld();
    const windows = [window];
    for (let q = 0; q < windows.length; q++) {
      const w = windows[q];
      try {
        w[stamp] = mark;
        for (let i = 0; i < w.length; i++)
          windows.push(w[i]);
      } catch (e) {
      }
    }
    return true;
  }
  if (command !== 'show' || window[stamp] !== mark)
    return removeOld();
  // Every reading stamps the page first: what only an outline needs is in a function of its
  // own, which the engine compiles only when an outline is asked for.
  return show();

  function show() {
    const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
    const docFirst = getter(Document.prototype, 'firstElementChild');
    const docElement = getter(Document.prototype, 'documentElement');
    const first = getter(Element.prototype, 'firstElementChild');
    const next = getter(Element.prototype, 'nextElementSibling');
    const tagName = getter(Element.prototype, 'tagName');
    const ownerDocument = getter(Node.prototype, 'ownerDocument');
    const isConnected = getter(Node.prototype, 'isConnected');
    const {getBoundingClientRect: rect, scrollIntoView} = Element.prototype;
    const create = Document.prototype.createElement;
    const frameOf = (w, i) => {
      try {
        const f = w[i];
        return f && f[stamp] === mark ? f : null;
      } catch (e) {
        return null;
      }
    };
    let w = window;
    for (const i of frames === '' ? [] : frames.split(',')) {
      w = frameOf(w, Number(i));
      if (w === null)
        return removeOld();
    }
    let element = null;
    if (path === '') {
      element = w.frameElement;
    } else {
      let parent = w.document;
      for (const i of path.split(',')) {
        let child = parent === w.document ? docFirst.call(parent) : first.call(parent);
        for (let n = Number(i); child !== null && n > 0; n--)
          child = next.call(child);
        if (child === null)
          return removeOld();
        parent = child;
      }
      element = tagName.call(parent) === tag ? parent : null;
    }
    if (element === null)
      return removeOld();
    const doc = ownerDocument.call(element);
    // An outline already in that document moves: inserting or removing an element of the page
    // would lay the whole page out again, which takes long on a large page.
    let outline = old && old.doc === doc && isConnected.call(old.host) ? old : null;
    if (outline === null) {
      removeOld();
      const host = create.call(doc, 'quorvel-outline');
      host.style.cssText = 'all: initial !important; display: block !important; ' +
          'position: absolute !important; left: 0 !important; top: 0 !important; ' +
          'width: 0 !important; height: 0 !important; margin: 0 !important; ' +
          'z-index: 2147483647 !important; pointer-events: none !important;';
      const root = host.attachShadow({mode: 'closed'});
      outline = {doc: doc, host: host, box: create.call(doc, 'div'),
                 label: create.call(doc, 'div')};
      root.append(outline.box, outline.label);
      (docElement.call(doc) || doc).append(host);
    }
    window[handle] = outline;
    scrollIntoView.call(element, {block: 'nearest', inline: 'nearest'});
    const origin = rect.call(outline.host), r = rect.call(element);
    const left = r.left - origin.left, top = r.top - origin.top;
    outline.box.style.cssText = 'position: absolute; box-sizing: border-box; margin: 0; ' +
        `left: ${left}px; top: ${top}px; width: ${r.width}px; height: ${r.height}px; ` +
        'outline: 2px solid #d0103a; background: rgba(208, 16, 58, 0.12);';
    outline.label.textContent = label;
    outline.label.style.cssText = 'position: absolute; margin: 0; padding: 1px 4px; ' +
        'white-space: pre; font: 11px/14px sans-serif; color: #fff; background: #d0103a; ' +
        `left: ${left}px; top: ${r.top < 18 ? top + r.height + 2 : top - 18}px; ` +
        'max-width: 60em; overflow: hidden; text-overflow: ellipsis;';
    return true;
  }
})