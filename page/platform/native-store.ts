import type { Invoke } from './shell';

/** An open key-value store file of the shell: JSON values under text keys. */
export interface KeyValueStore {
  /** The value under `key`; null when the key is absent. */
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
  /** Writes the file now. */
  save(): Promise<void>;
}

/**
 * Opens (or creates) the store file `path` in the application's data directory. The shell names
 * an open store by its file, so every later command carries the same `path`.
 */
export async function openStore(invoke: Invoke, path: string): Promise<KeyValueStore> {
  await invoke('plugin:store|load', { path });
  return {
    get: (key) => invoke('plugin:store|get', { path, key }),
    async set(key, value) {
      await invoke('plugin:store|set', { path, key, value });
    },
    async delete(key) {
      await invoke('plugin:store|delete', { path, key });
    },
    async save() {
      await invoke('plugin:store|save', { path });
    },
  };
}
