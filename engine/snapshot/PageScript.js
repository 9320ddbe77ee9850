// The page script of the document snapshot: it reads every member the document model answers,
// for the document and each frame document, as the flat tables AnswerFormat.h describes. It
// runs in an isolated world, called with the answer format's numbers, whether to answer
// only the count of values read, and where a large answer is posted (PageScript.cpp adds the
// call).
//
// Members are read through the getters of the DOM prototypes, never through the objects
// themselves: a named element (<img name="body">) shadows a document member even in an
// isolated world. The walk is iterative, so document depth costs no stack. Failed reads
// become {"x": error text}. Lone surrogates are the only \ud8xx-\udfxx escapes that a
// well-formed JSON.stringify writes; they become "?" before the text leaves the page (the
// rewrite runs only when such an escape may be present, as it costs a pass over the text).
// Each element's place, tag and present attributes travel as one number, and a link address
// travels as a marker and the part that its document's URL or folder does not already say.
(function (format, countOnly, answerUrl) {
  'use strict';
  const {upSpan, upFollows, presentSpan, presentName, presentId, presentClass} = format;
  const {kindText, kindLink, kindImage, kindMeta} = format;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const docBody = getter(Document.prototype, 'body');
  const docUrl = getter(Document.prototype, 'URL');
  const docTitle = getter(Document.prototype, 'title');
  const docModified = getter(Document.prototype, 'lastModified');
  const docCookie = getter(Document.prototype, 'cookie');
  const docView = getter(Document.prototype, 'defaultView');
  const docFirst = getter(Document.prototype, 'firstElementChild');
  const first = getter(Element.prototype, 'firstElementChild');
  const next = getter(Element.prototype, 'nextElementSibling');
  const tagName = getter(Element.prototype, 'tagName');
  const id = getter(Element.prototype, 'id');
  const className = getter(Element.prototype, 'className');
  const getAttribute = Element.prototype.getAttribute;
  const innerText = getter(HTMLElement.prototype, 'innerText');
  const href = getter(HTMLAnchorElement.prototype, 'href');
  const alt = getter(HTMLImageElement.prototype, 'alt');
  const httpEquiv = getter(HTMLMetaElement.prototype, 'httpEquiv');
  const content = getter(HTMLMetaElement.prototype, 'content');
  const kinds = new Map();
  for (const [tag, kind] of [['A', kindLink], ['B', kindText], ['I', kindText],
      ['H1', kindText], ['H2', kindText], ['H3', kindText], ['H4', kindText], ['H5', kindText],
      ['H6', kindText], ['IMG', kindImage], ['META', kindMeta]]) {
    kinds.set(tag, kind);
    kinds.set(tag.toLowerCase(), kind);
  }
  const errorText = (e) => {
    try {
      if (e !== null && typeof e === 'object' && typeof e.name === 'string')
        return e.name + ': ' + e.message;
      return String(e);
    } catch (x) {
      return 'Error';
    }
  };
  const read = (get, object) => {
    try {
      const v = get.call(object);
      return v === null || v === undefined ? '' : String(v);
    } catch (e) {
      return {x: errorText(e)};
    }
  };
  const toJson = (value) => {
    const json = JSON.stringify(value);
    if (json.indexOf('\\ud') < 0 && json.indexOf('\\uD') < 0)
      return json;
    return json.replace(/\\(\\|u[dD][89a-fA-F][0-9a-fA-F]{2})/g, (m, g) => g === '\\' ? m : '?');
  };
  const T = [], D = [], F = [], E = [];
  const documentSpan = 11, bodyTextAt = 6, postFrom = 65536, apartFrom = 8192;
  // A long body text goes out at once, while the walk goes on, as a message to the program:
  // the engine hands a text over as the UTF-16 units it is made of, where a request would cost
  // the page an encoding of it, and its escaping for JSON a pass and a copy of the longest
  // value of the answer. Its place in the table holds its length, and the answer is posted.
  // From some thousand units, a message and a post cost less than the text in the script's
  // value. Unpaired surrogates go too: the program makes them "?", as the JSON text's rewrite
  // does. A page where no message can go keeps its text in the answer.
  const longTexts = [];
  const bodyValue = (text) => {
    if (countOnly || !answerUrl || typeof text !== 'string' || text.length < apartFrom)
      return text;
    try {
      window.webkit.messageHandlers.quorvelAnswer.postMessage([answerUrl + longTexts.length, text]);
    } catch (e) {
      return text;
    }
    longTexts.push(text);
    return text.length;
  };
  // The element table of a posted answer goes out in parts while the walk goes on, each part
  // the tag table so far and the whole elements read since the last: the engine hands a part
  // over, and the program reads it, while the page reads the next, where one answer at the
  // end would be handed over and read after the walk. The answer's own table holds the rest.
  // The first parts are small, so that a page of some thousand elements has one too; each
  // part is twice the last, up to a size where a post's own cost no longer counts.
  let partValues = countOnly || !answerUrl ? Infinity : 8192;
  const partPosts = [];
  let posted = 0;
  const postPart = () => {
    const part = toJson({t: T, e: E.slice(posted)});
    partPosts.push(fetch(answerUrl + 'e' + partPosts.length, {method: 'POST', body: part}));
    posted = E.length;
    partValues = Math.min(partValues * 2, 65536);
  };
  const tagIds = new Map();
  // One document's elements in document order, numbered from start: answers the number after
  // the last and the body's, or -1. The walk is a short function of its own because the engine
  // keeps what it learnt of the script from one reading to the next: with the walk inline, the
  // reading of a large page had the whole script compiled again in every later reading, at a
  // cost a small page's reading never won back.
  const walk = (doc, body, shorten, start) => {
    const ancestors = [];
    let n = start, bodyIndex = -1;
    let el = docFirst.call(doc), up = 0;
    while (el !== null) {
      if (E.length - posted >= partValues)
        postPart();
      const index = n++;
      if (el === body)
        bodyIndex = index;
      const tag = tagName.call(el);
      let info = tagIds.get(tag);
      if (info === undefined) {
        info = {place: tagIds.size * presentSpan * upSpan, kind: kinds.get(tag) || 0};
        tagIds.set(tag, info);
        T.push(tag, info.kind);
      }
      const kind = info.kind;
      const name = getAttribute.call(el, 'name'), elementId = id.call(el);
      const elementClass = className.call(el);
      const present = (name ? presentName : 0) | (elementId !== '' ? presentId : 0) |
          (elementClass !== '' ? presentClass : 0);
      const place = info.place + present * upSpan;
      if (up < upFollows)
        E.push(place + up);
      else
        E.push(place + upFollows, up);
      if (present & presentName)
        E.push(name);
      if (present & presentId)
        E.push(elementId);
      if (present & presentClass)
        E.push(elementClass);
      if (kind === kindText) {
        E.push(read(innerText, el));
      } else if (kind === kindLink) {
        E.push(shorten(read(href, el)), read(innerText, el));
      } else if (kind === kindImage) {
        E.push(read(alt, el));
      } else if (kind === kindMeta) {
        E.push(read(httpEquiv, el), read(content, el));
      }
      const child = first.call(el);
      if (child !== null) {
        ancestors.push(el);
        el = child;
        up = 0;
        continue;
      }
      let sibling = next.call(el);
      up = 1;
      while (sibling === null && ancestors.length > 0) {
        sibling = next.call(ancestors.pop());
        up++;
      }
      el = sibling;
    }
    return [n, bodyIndex];
  };
  const documents = [document];
  let n = 0, frameTotal = 0;
  for (let q = 0; q < documents.length; q++) {
    const doc = documents[q];
    let body = null, bodyIndex = -1;
    try {
      body = docBody.call(doc);
    } catch (e) {
      bodyIndex = {x: errorText(e)};
    }
    const url = read(docUrl, doc);
    const base = typeof url === 'string'
        ? url.slice(0, url.split(/[?#]/)[0].lastIndexOf('/') + 1) : '';
    const key = typeof url === 'string' ? url.split('#')[0] + '#' : '';
    const shorten = (h) => typeof h !== 'string' ? h
        : key.length > 1 && h.startsWith(key) ? '#' + h.slice(key.length)
        : base.length > 2 && h.startsWith(base) ? '+' + h.slice(base.length)
        : '=' + h;
    const bodyText = bodyValue(body === null ? '' : read(innerText, body));
    const firstIndex = n;
    const [end, bodyAt] = walk(doc, body, shorten, n);
    n = end;
    if (bodyAt >= 0)
      bodyIndex = bodyAt;
    const frameIndex = frameTotal;
    let frameCount = 0;
    const view = docView.call(doc);
    if (view !== null) {
      frameCount = view.length;
      for (let i = 0; i < frameCount; i++) {
        const w = view[i];
        let name, frameDoc;
        try {
          name = String(w.name);
        } catch (e) {
          name = {x: errorText(e)};
        }
        try {
          const d = w.document;
          frameDoc = documents.length;
          documents.push(d);
        } catch (e) {
          frameDoc = {x: errorText(e)};
        }
        F.push(name, frameDoc);
        frameTotal++;
      }
    }
    D.push(url, base, read(docTitle, doc), read(docModified, doc), read(docCookie, doc),
           bodyIndex, bodyText, firstIndex, n - firstIndex, frameIndex, frameCount);
  }
  if (countOnly)
    return T.length + D.length + F.length + E.length;
  // A small answer costs less as the script's result than as a request.
  const json = toJson({t: T, d: D, f: F, e: posted > 0 ? E.slice(posted) : E});
  if (!answerUrl || (longTexts.length === 0 && partPosts.length === 0 && json.length < postFrom))
    return json;
  // A posted answer, which names how many long texts and parts it comes with, leaves an empty
  // text as the script's; where a post fails, the script's answer is the text, with every
  // body text and element in it.
  const inBand = () => {
    for (let i = bodyTextAt, k = 0; i < D.length; i += documentSpan) {
      if (typeof D[i] === 'number')
        D[i] = longTexts[k++];
    }
    return toJson({t: T, d: D, f: F, e: E});
  };
  const counts = partPosts.length > 0 ? '?' + longTexts.length + ',' + partPosts.length
      : longTexts.length > 0 ? '?' + longTexts.length : '';
  // The answer itself goes as a synchronous request: the walk is over, and such a request
  // reaches the program one to three milliseconds sooner than a fetch, which the engine
  // starts later.
  let answered = false;
  try {
    const request = new XMLHttpRequest();
    request.open('POST', answerUrl + counts, false);
    request.send(json);
    answered = request.status >= 200 && request.status < 300;
  } catch (e) {
  }
  return Promise.all(partPosts)
      .then(answers => answered && answers.every(r => r.ok) ? '' : inBand(), inBand);
})