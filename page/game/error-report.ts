/** A failure as the error report shows it: the bundle file it concerns, if any, and the text. */
export interface FailureDescription {
  file?: string;
  message: string;
}

export function describeFailure(error: unknown): FailureDescription {
  if (error instanceof Error) {
    const file = (error as { file?: unknown }).file;
    return typeof file === 'string' && file !== ''
      ? { file, message: error.message }
      : { message: error.message };
  }
  return { message: String(error) };
}

/**
 * The page's error report. Failures are for the developer, never shown to the user, so they go
 * to the console's error output; `what` says which activity failed ("content start-up").
 */
export function reportError(what: string, error: unknown): void {
  const { file, message } = describeFailure(error);
  console.error(file ? `${what} failed: ${file}: ${message}` : `${what} failed: ${message}`);
}
