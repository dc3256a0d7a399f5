// The core's answers on records, remembered by the text asked about. A start asks about the same
// manifest several times over (carried, good, and again once the update has had its time), and
// each answer depends on nothing but the text, yet costs the core a parse. Only answers are
// remembered, never failures: a failure may be an engine's misjudgement, which asking again (on
// a fresh core) must be free to overturn.

/** The last `keep` answers of `ask` by their question; `forget` drops them all. */
export function rememberAnswers<A extends string[]>(
  ask: (...question: A) => string,
  keep = 8,
): { ask: (...question: A) => string; forget: () => void } {
  const answers = new Map<string, string>();
  return {
    ask: (...question) => {
      const key = question.join('\0');
      const known = answers.get(key);
      if (known !== undefined) return known;
      const answer = ask(...question);
      answers.set(key, answer);
      if (answers.size > keep) answers.delete(answers.keys().next().value!);
      return answer;
    },
    forget: () => answers.clear(),
  };
}
