// A button with a leading icon and its label, the toolbars' and page headers' usual button.
import type { LucideIcon } from "lucide-react";
import type { ButtonHTMLAttributes, ReactNode } from "react";
import { CLASSE_BOUTON_SECONDAIRE } from "./styles";

export function BoutonIcone({
  icone: Icone,
  children,
  className = CLASSE_BOUTON_SECONDAIRE,
  ...bouton
}: { icone: LucideIcon; children: ReactNode } & Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "children">) {
  return (
    <button type="button" className={className} {...bouton}>
      <Icone size={16} aria-hidden="true" />
      {children}
    </button>
  );
}
