// The room view's input listeners: pointer and wheel events on the canvas and key presses in the
// window go to the core as they come, which decides what they mean (core/game/pointer_input).
// The canvas takes every touch gesture and the wheel never scrolls the page.
import type { CoreRoomView } from '../core/room-view';

type InputCore = Pick<
  CoreRoomView,
  'pointerDown' | 'pointerMove' | 'pointerUp' | 'pointerCancel' | 'wheel' | 'keyDown'
>;

/** Adds the listeners; the returned function removes them. */
export function forwardInput(
  canvas: HTMLCanvasElement,
  core: InputCore,
  report: (error: unknown) => void,
): () => void {
  const guarded =
    <E extends Event>(handle: (event: E) => void) =>
    (event: E) => {
      try {
        handle(event);
      } catch (error) {
        report(error);
      }
    };
  const rect = () => canvas.getBoundingClientRect();
  const down = guarded((e: PointerEvent) => {
    if (core.pointerDown(e.pointerId, e.pointerType, e.pageX, e.pageY, e.timeStamp)) {
      canvas.setPointerCapture?.(e.pointerId);
    }
  });
  const move = guarded((e: PointerEvent) => {
    const r = rect();
    core.pointerMove(
      e.pointerId,
      e.pageX,
      e.pageY,
      r.left + scrollX,
      r.top + scrollY,
      r.width,
      r.height,
    );
  });
  const up = guarded((e: PointerEvent) => {
    const r = rect();
    core.pointerUp(
      e.pointerId,
      e.pageX,
      e.pageY,
      r.left + scrollX,
      r.top + scrollY,
      r.width,
      r.height,
      e.timeStamp,
    );
  });
  const cancel = guarded((e: PointerEvent) => core.pointerCancel(e.pointerId));
  const wheel = guarded((e: WheelEvent) => {
    e.preventDefault();
    core.wheel(e.deltaY);
  });
  const key = guarded(() => core.keyDown());

  const touchAction = canvas.style.touchAction;
  canvas.style.touchAction = 'none';
  canvas.addEventListener('pointerdown', down);
  canvas.addEventListener('pointermove', move);
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', cancel);
  canvas.addEventListener('wheel', wheel, { passive: false });
  window.addEventListener('keydown', key);
  return () => {
    canvas.removeEventListener('pointerdown', down);
    canvas.removeEventListener('pointermove', move);
    canvas.removeEventListener('pointerup', up);
    canvas.removeEventListener('pointercancel', cancel);
    canvas.removeEventListener('wheel', wheel);
    window.removeEventListener('keydown', key);
    canvas.style.touchAction = touchAction;
  };
}
