import type { Visibility } from './visibility';

export interface DisplayFrames {
  request(callback: (timestamp: number) => void): number;
  cancel(handle: number): void;
}

export const browserFrames: DisplayFrames = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export interface FrameLoopOptions {
  visibility: Visibility;
  /** Gets the first error that escapes a frame; later ones are dropped. */
  report(error: unknown): void;
  frames?: DisplayFrames;
}

/**
 * Calls `frame` with each display frame's timestamp until stopped; the next frame is asked for
 * first, so a failing frame does not end the loop. While the page is hidden no frame is asked
 * for at all (the desktop web view may go on giving them to a hidden page), so a toy left open
 * out of sight costs nothing.
 */
export function runFrameLoop(
  frame: (timestamp: number) => void,
  options: FrameLoopOptions,
): () => void {
  const { visibility } = options;
  const frames = options.frames ?? browserFrames;
  let handle: number | null = null;
  let stopped = false;
  let reported = false;

  const onFrame = (timestamp: number) => {
    handle = null;
    if (stopped || !visibility.visible()) return;
    handle = frames.request(onFrame);
    try {
      frame(timestamp);
    } catch (error) {
      if (!reported) options.report(error);
      reported = true;
    }
  };
  const resume = () => {
    if (!stopped && handle === null && visibility.visible()) handle = frames.request(onFrame);
  };
  const pause = () => {
    if (handle !== null) frames.cancel(handle);
    handle = null;
  };

  const stopWatching = visibility.onChange(() => (visibility.visible() ? resume() : pause()));
  resume();
  return () => {
    stopped = true;
    stopWatching();
    pause();
  };
}
