import { texteDecimales } from "../ui/nombreSaisi";

const UNITES = ["o", "Ko", "Mo", "Go"] as const;

/** A byte count for display: "512 o", "1,5 Ko", "—" for nothing. */
export function formaterOctets(n: number | null | undefined): string {
  if (n == null || !(n > 0)) return "—";
  let valeur = n;
  let i = 0;
  while (valeur >= 1024 && i < UNITES.length - 1) {
    valeur /= 1024;
    i++;
  }
  return `${texteDecimales(valeur, i === 0 ? 0 : 1)} ${UNITES[i]}`;
}
