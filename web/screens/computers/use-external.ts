// A component's view of a module-level value with listeners.
import { useEffect, useState } from 'preact/hooks';

export function useExternal<T>(read: () => T, listen: (listener: () => void) => () => void): T {
  const [value, setValue] = useState(read);
  useEffect(() => {
    setValue(read);
    return listen(() => setValue(read));
    // The readers are module functions and never change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return value;
}
