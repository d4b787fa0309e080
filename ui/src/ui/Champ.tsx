import { useId, type ReactNode } from "react";
import { CLASSE_LIBELLE } from "./styles";

/** A labelled form field; `children` receives the id its input must carry. */
export function Champ({ libelle, children, className }: { libelle: ReactNode; children: (id: string) => ReactNode; className?: string }) {
  const id = useId();
  return (
    <div className={className}>
      <label htmlFor={id} className={CLASSE_LIBELLE}>
        {libelle}
      </label>
      {children(id)}
    </div>
  );
}
