// The benchmark's baseline: a walk that visits every element of the page and reads only its
// tag name, the least any reading of the document costs; answers the count.
(function () {
  'use strict';
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const docFirst = getter(Document.prototype, 'firstElementChild');
  const first = getter(Element.prototype, 'firstElementChild');
  const next = getter(Element.prototype, 'nextElementSibling');
  const tagName = getter(Element.prototype, 'tagName');
  const ancestors = [];
  let n = 0, el = docFirst.call(document);
  while (el !== null) {
    if (tagName.call(el) !== '')
      n++;
    const child = first.call(el);
    if (child !== null) {
      ancestors.push(el);
      el = child;
      continue;
    }
    let sibling = next.call(el);
    while (sibling === null && ancestors.length > 0)
      sibling = next.call(ancestors.pop());
    el = sibling;
  }
  return n;
})()
