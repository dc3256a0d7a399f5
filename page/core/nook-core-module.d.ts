// The Emscripten output is built outside the page's sources and reached through the @nook-core
// alias (vite.config.ts); these declarations give it the hand-written types.

declare module '@nook-core/nook-core.mjs' {
  const createNookCore: import('./nook-core').NookCoreFactory;
  export default createNookCore;
}

declare module '@nook-core/nook-core.wasm?url' {
  const url: string;
  export default url;
}
