// The page's memory across a reload, in local storage. Storage may be
// disabled, full or refused by the browser's settings; the page then plays on
// without it and says so once.

const KEY = 'kestrova.page.v1';

export function loadSaved() {
  try {
    const text = localStorage.getItem(KEY);
    const saved = text ? JSON.parse(text) : null;
    return saved && typeof saved === 'object' ? saved : null;
  } catch {
    return null;
  }
}

// True when it was kept.
export function save(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify(state));
    return true;
  } catch {
    return false;
  }
}
