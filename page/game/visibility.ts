/** Whether the page is visible, and notice when that changes. */
export interface Visibility {
  visible(): boolean;
  /** Calls `listener` on every change; returns what stops it. */
  onChange(listener: () => void): () => void;
}

export function pageVisibility(doc: Document = document): Visibility {
  return {
    visible: () => doc.visibilityState === 'visible',
    onChange(listener) {
      doc.addEventListener('visibilitychange', listener);
      return () => doc.removeEventListener('visibilitychange', listener);
    },
  };
}
