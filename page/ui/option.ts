/** One choice a chip group offers. Values compare by value and type (`1` is not `'1'`). */
export interface Option<T extends string | number = string | number> {
  value: T;
  label: string;
}
