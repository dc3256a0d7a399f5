/** A bundle's manifest, as the core's manifest check returns it. */
export interface Manifest {
  format: 1;
  version: string;
  createdAt: string;
  entry: string;
  files: ManifestFile[];
}

export interface ManifestFile {
  path: string;
  kind: 'json' | 'model' | 'texture' | 'audio';
  sha256: string;
  size: number;
}
