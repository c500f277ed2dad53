package realjvm;

/**
 * Prints the system property named by each argument as "name=value"; an argument "env:NAME"
 * prints the environment variable NAME as "env:NAME=value".
 */
public final class PrintsProperties {
    public static void main(String[] args) {
        for (String name : args) {
            if (name.startsWith("env:")) {
                System.out.println(name + "=" + System.getenv(name.substring(4)));
            } else {
                System.out.println(name + "=" + System.getProperty(name));
            }
        }
    }
}
