// The room view's input listeners: pointer and wheel events on the canvas and key presses in the
// window go to the core as they come, which decides what they mean (core/game/pointer_input).
// The canvas takes every touch gesture, the wheel never scrolls the page, and only the primary
// button (a mouse's left one, a finger, a pen's tip) moves the viewer: the others neither walk
// nor turn, and the room has no context menu.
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
  // The pointers whose press went to the core; the others' later events do not either.
  const held = new Set<number>();
  const down = guarded((e: PointerEvent) => {
    if (e.button !== 0) return;
    held.add(e.pointerId);
    if (core.pointerDown(e.pointerId, e.pointerType, e.pageX, e.pageY, e.timeStamp)) {
      canvas.setPointerCapture?.(e.pointerId);
    }
  });
  const move = guarded((e: PointerEvent) => {
    if (!held.has(e.pointerId)) return;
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
    if (!held.delete(e.pointerId)) return;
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
  const cancel = guarded((e: PointerEvent) => {
    if (held.delete(e.pointerId)) core.pointerCancel(e.pointerId);
  });
  const menu = (e: Event) => e.preventDefault();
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
  canvas.addEventListener('contextmenu', menu);
  window.addEventListener('keydown', key);
  return () => {
    canvas.removeEventListener('pointerdown', down);
    canvas.removeEventListener('pointermove', move);
    canvas.removeEventListener('pointerup', up);
    canvas.removeEventListener('pointercancel', cancel);
    canvas.removeEventListener('wheel', wheel);
    canvas.removeEventListener('contextmenu', menu);
    window.removeEventListener('keydown', key);
    canvas.style.touchAction = touchAction;
  };
}
