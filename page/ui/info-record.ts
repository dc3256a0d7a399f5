/** What the info card shows: texts, and the weather icon's name. */
export interface InfoRecord {
  time: string;
  date: string;
  temperature: string;
  weather: string;
  icon: string;
  cat: string;
}
