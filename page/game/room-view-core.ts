// The room view on the page: the core's room view (core/web/bind_room_view.cpp) on the canvas,
// driven by display frames, sized to the stage, and reached through the command surface.
// Records cross as JSON text. Commands whose parts of the room view do not exist yet fail with
// their name.
import type { CoreRoomViewClass } from '../core/room-view';
import { runFrameLoop } from './frame-loop';
import { forwardInput } from './input-forwarding';
import type { CatState, CatStatusKeys, Environment, Optics, RoomView, RoomViewOptions, Wind } from './room-view';
import type { Signal } from './signal-log';
import type { WeatherRecord } from './settings-store';

/** Fails with "room <id> is missing" for a room the bundle lacks. */
export function openRoomView(RoomViewClass: CoreRoomViewClass, options: RoomViewOptions): RoomView {
  const { canvas, bundle, room, log, report } = options;
  const core = new RoomViewClass(bundle.core, room, canvas, JSON.stringify(options.env), {
    onSignal: log.sink,
    onError: (message) => report('drawing the room', new Error(message)),
    onClick: (target) => options.onClick(target),
    preserveDrawingBuffer: options.readable,
    presentChangesOnly: options.presentChangesOnly,
  });

  // The internal image follows the stage (the canvas's parent); the observer's first answer
  // repeats the sizing made here, so a size already applied is skipped.
  const stage = canvas.parentElement;
  let sized = '';
  const resize = (width: number, height: number) => {
    const key = `${width}x${height}`;
    if (key === sized) return;
    sized = key;
    core.resize(width, height);
  };
  let observer: ResizeObserver | null = null;
  try {
    if (stage) {
      resize(stage.clientWidth, stage.clientHeight);
      observer = new ResizeObserver(([entry]) => {
        if (entry) resize(entry.contentRect.width, entry.contentRect.height);
      });
      observer.observe(stage);
    }
  } catch (error) {
    observer?.disconnect();
    core.dispose();
    core.delete();
    throw error;
  }

  const stopFrames = runFrameLoop(core.frameCall(), {
    visibility: options.visibility,
    report: (error) => report('drawing the room', error),
  });

  const stopInput = forwardInput(canvas, core, (error) => report('handling input', error));

  let disposed = false;
  return {
    env: () => JSON.parse(core.env()) as Environment,
    setLight: (id, on) => core.setLight(id, on),
    setSwitch: (id, on) => core.setSwitch(id, on),
    setEye: ([x, z]) => core.setEye(x, z),
    eye: () => core.eye(),
    resetPlace: () => core.resetPlace(),
    watchHome: (watcher) => core.watchHome(watcher),
    setOptics: (optics: Optics) => core.setOptics(JSON.stringify(optics)),
    setClock: (clock) => core.setClock(clock),
    setSeason: (name) => core.setSeason(name),
    season: () => core.season(),
    setWind: (wind) => core.setWind(JSON.stringify(wind)),
    wind: () => JSON.parse(core.wind()) as Wind,
    setWeather: (weather) => core.setWeather(weather === null ? null : JSON.stringify(weather)),
    weather: () => JSON.parse(core.weather()) as WeatherRecord,
    now: () => core.now(),
    calendar: () => core.calendar(),
    stage: () => core.stage() as Environment['time'],
    pause: (on) => core.pause(on),
    setTimeScale: (factor) => core.setTimeScale(factor),
    timeScale: () => core.timeScale(),
    yaw: () => core.yaw(),
    pitch: () => core.pitch(),
    yawTarget: () => core.yawTarget(),
    pitchTarget: () => core.pitchTarget(),
    get maxPitch() {
      return core.maxPitch();
    },
    screen: () => core.screen(),
    focal: () => core.focal(),
    advance: (seconds) => core.advance(seconds),
    pointOf: (id) => core.pointOf(id),
    pixels: () => core.pixels(),
    focused: () => core.focused(),
    focus: (key) => core.focus(key),
    unfocus: () => core.unfocus(),
    look: (yaw, pitch) => core.look(yaw, pitch),
    cat: () => JSON.parse(core.cat()) as CatState | null,
    walkTo: ([x, z]) => core.walkTo(x, z),
    walkHome: () => core.walkHome(),
    request: (routine) => core.request(routine),
    placeCat: (place, activity) => core.placeCat(place, activity),
    showCat: (on) => core.showCat(on),
    resetCat: (seed) => core.resetCat(seed),
    advanceUntil: (kind, fields, seconds) => JSON.parse(core.advanceUntil(kind, JSON.stringify(fields), seconds)) as Signal,
    catStatus: () => JSON.parse(core.catStatus()) as CatStatusKeys | null,
    dispose() {
      if (disposed) return;
      disposed = true;
      stopFrames();
      stopInput();
      observer?.disconnect();
      core.dispose();
      core.delete();
    },
  };
}
