import type { ReactNode } from "react";

/**
 * Local AI setup gate. It always renders the frame; the dialog that lays over
 * it while the host prepares the model comes with the assistant.
 */
export function PreparationIaLocale({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
