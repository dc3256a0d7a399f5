import type { Invoke } from './shell';

/** An open key-value store file of the shell: JSON values under text keys. */
export interface KeyValueStore {
  /** The value under `key`, or undefined when the key is absent. */
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
  /** Writes the file now. */
  save(): Promise<void>;
}

/** Opens (or creates) the store file `path` in the application's data directory. */
export async function openStore(invoke: Invoke, path: string): Promise<KeyValueStore> {
  const rid = await invoke('plugin:store|load', { path });
  if (typeof rid !== 'number') throw new Error(`the store ${path} did not open`);
  return {
    async get(key) {
      const value = await invoke('plugin:store|get', { rid, key });
      return value ?? undefined;
    },
    async set(key, value) {
      await invoke('plugin:store|set', { rid, key, value });
    },
    async delete(key) {
      await invoke('plugin:store|delete', { rid, key });
    },
    async save() {
      await invoke('plugin:store|save', { rid });
    },
  };
}
