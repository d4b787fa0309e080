/** Update notice: shows nothing until the updater is wired in. */
export function BandeauMiseAJour() {
  return null;
}
