// A search box: its placeholder is also its accessible name.
export function SaisieRecherche({ valeur, onChange, placeholder, className }: { valeur: string; onChange: (t: string) => void; placeholder: string; className: string }) {
  return (
    <input type="search" value={valeur} onChange={(e) => onChange(e.target.value)} placeholder={placeholder} aria-label={placeholder} className={className} />
  );
}
